# Helpers shared by every folder: warnings, sanitizers, libraries made from a folder, tests.

add_library(kpl_options INTERFACE)
target_include_directories(kpl_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(kpl_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)
if(KPL_WERROR)
  target_compile_options(kpl_options INTERFACE -Werror)
endif()
if(KPL_SANITIZE)
  target_compile_options(kpl_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(kpl_options INTERFACE -fsanitize=address,undefined)
endif()
target_link_libraries(kpl_options INTERFACE Threads::Threads)

# kpl_library(name FOLDERS dir... [PUBLIC deps...] [PRIVATE deps...])
# A static library of every .cpp under the given folders (relative to the calling CMakeLists).
function(kpl_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC kpl_options ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kpl_options ${ARG_PUBLIC})
  endif()
endfunction()

# kpl_add_test(name FOLDERS dir... | SOURCES files... LIBS libs...)
# One GoogleTest executable of every .cpp under the folders (relative to tests/), registered with ctest.
function(kpl_add_test name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kpl_options kpl_testing ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KPL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KPL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
