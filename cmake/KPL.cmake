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
# lld links the sanitized programs with their debug information several times faster than the
# default linker; the default stays where lld is missing.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KPL_HAVE_LLD)
if(KPL_HAVE_LLD)
  target_link_options(kpl_options INTERFACE -fuse-ld=lld)
endif()

# Unity builds: the files of a folder are compiled a batch at a time, each batch one translation
# unit that includes its files, so the headers they share (GoogleTest, the platform's) are read and
# their templates instantiated once per batch instead of once per file. A batch names its files from
# the source root (found through kpl_options' include folder), so its text and its object are the
# same in every checkout and the shared compiler cache still hits (CMake's own unity files name them
# by absolute path). In a batch the anonymous namespaces and static declarations of its files are
# one scope, where a helper of one file could clash with another's or silently stand in for it:
# the test files each enclose their code in a namespace of their own, and the libraries' files are
# grouped so that no two files of a batch declare the same file-local name (cmake/file_local_names.py,
# checked again at every build).
# scripts/test's sanitized build batches 8 files; other builds compile file by file by default, so
# the benchmarks' and the program's code is what it was, and scripts/test's optimised build sees
# every file compile on its own.
set(KPL_UNITY_BATCH 0 CACHE STRING "Files of a folder compiled together as one unit (below 2: one by one)")
find_package(Python3 COMPONENTS Interpreter)

# kpl_unity(target [FILE_NAMESPACES]): replaces the target's .cpp files by batches of up to
# KPL_UNITY_BATCH files of one folder. A file with compile definitions or options of its own, or
# marked SKIP_UNITY_BUILD_INCLUSION, is compiled alone.
# With FILE_NAMESPACES every file must enclose its code in a namespace named after it in lower case
# with underscores (KPLNewsTests.cpp: "namespace kpl_news_tests {"), and the files of a folder are
# batched in the order of their names; without, no two files of a batch declare the same
# file-local name (without Python the files are compiled one by one).
function(kpl_unity target)
  cmake_parse_arguments(ARG "FILE_NAMESPACES" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(ARG_FILE_NAMESPACES)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      get_filename_component(stem ${path} NAME_WE)
      string(REGEX REPLACE "([A-Z]+)([A-Z][a-z])" "\\1_\\2" namespace "${stem}")
      string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" namespace "${namespace}")
      string(MAKE_C_IDENTIFIER "${namespace}" namespace)
      string(TOLOWER "${namespace}" namespace)
      file(STRINGS ${path} opening REGEX "^namespace ${namespace} {$")
      if(NOT opening)
        message(FATAL_ERROR "${path} must enclose its code in \"namespace ${namespace} {\" "
          "(it is compiled together with the other files of its folder)")
      endif()
    endforeach()
  endif()
  if(KPL_UNITY_BATCH LESS 2 OR (NOT ARG_FILE_NAMESPACES AND NOT Python3_Interpreter_FOUND))
    return()
  endif()
  set(members)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    if(NOT skip AND NOT definitions AND NOT options)
      list(APPEND members ${path})
    endif()
  endforeach()
  list(SORT members)
  # The batches, each its files joined by "|".
  set(batches)
  if(ARG_FILE_NAMESPACES)
    set(batch "")
    set(batch_folder "")
    set(count 0)
    foreach(path IN LISTS members)
      get_filename_component(folder ${path} DIRECTORY)
      if(NOT folder STREQUAL batch_folder OR count EQUAL KPL_UNITY_BATCH)
        if(batch)
          list(APPEND batches "${batch}")
        endif()
        set(batch "${path}")
        set(batch_folder ${folder})
        set(count 1)
      else()
        string(APPEND batch "|${path}")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(batch)
      list(APPEND batches "${batch}")
    endif()
  elseif(members)
    execute_process(
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/file_local_names.py group ${KPL_UNITY_BATCH} ${members}
      OUTPUT_VARIABLE grouped RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Could not group the files of ${target} into batches")
    endif()
    string(STRIP "${grouped}" grouped)
    string(REPLACE "\n" ";" batches "${grouped}")
  endif()
  set(unity_files)
  set(listing "")
  foreach(batch IN LISTS batches)
    string(REPLACE "|" ";" files "${batch}")
    list(LENGTH files count)
    if(count LESS 2)
      continue()
    endif()
    string(APPEND listing "${batch}\n")
    list(GET files 0 first)
    get_filename_component(folder ${first} DIRECTORY)
    file(RELATIVE_PATH relative_folder ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${relative_folder}" stem)
    if(NOT DEFINED index_${stem})
      set(index_${stem} 0)
    endif()
    set(text "// Compiles these files as one unit (kpl_unity in cmake/KPL.cmake).\n")
    foreach(path IN LISTS files)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND text "#include \"${relative}\"\n")
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    set(unity_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}/${stem}_${index_${stem}}.cpp)
    math(EXPR index_${stem} "${index_${stem}} + 1")
    file(WRITE ${unity_file}.new "${text}")
    file(COPY_FILE ${unity_file}.new ${unity_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${unity_file}.new)
    list(APPEND unity_files ${unity_file})
  endforeach()
  if(NOT unity_files)
    return()
  endif()
  target_sources(${target} PRIVATE ${unity_files})
  if(NOT ARG_FILE_NAMESPACES)
    # A class of one file may hold a type of its anonymous namespace: as the file is the main one
    # of no unit any more, GCC would take it for a header's class reaching into a file's namespace.
    set_source_files_properties(${unity_files} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    # A file-local name added to a file after the grouping fails the build until it is regrouped.
    set(batches_file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}.batches)
    file(WRITE ${batches_file}.new "${listing}")
    file(COPY_FILE ${batches_file}.new ${batches_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${batches_file}.new)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/file_local_names.py check ${batches_file} ${stamp}
      DEPENDS ${members} ${batches_file} ${PROJECT_SOURCE_DIR}/cmake/file_local_names.py
      COMMENT "Checking that the files compiled together in ${target} declare no local name twice"
      VERBATIM)
    add_custom_target(${target}_unity_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_unity_check)
  endif()
endfunction()

# kpl_library(name FOLDERS dir... [EXCLUDE files...] [PUBLIC deps...] [PRIVATE deps...])
# A static library of every .cpp under the given folders (relative to the calling CMakeLists) but
# the files excluded.
function(kpl_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    get_filename_component(excluded ${CMAKE_CURRENT_SOURCE_DIR}/${file} ABSOLUTE)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE)
      if(path STREQUAL excluded)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC kpl_options ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    kpl_unity(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kpl_options ${ARG_PUBLIC})
  endif()
endfunction()

# Options for the test files alone, after the build's own: scripts/test's optimised build compiles
# the code under test as the program is built and the test files, which are not part of it, at -Og.
set(KPL_TEST_FILE_OPTIONS "" CACHE STRING "Compile options of the test files alone (after the build's own)")

# kpl_add_test(name FOLDERS dir... | SOURCES files... LIBS libs... [PARTS n])
# One GoogleTest executable of every .cpp under the folders (relative to tests/), registered with ctest.
# With PARTS, ctest runs it as n tests side by side (name.1 ... name.n), each the n-th share of its
# cases (GoogleTest's sharding), so a long executable stays well within its time limit on a busy
# machine. Each ctest test writes the report of its cases to test-reports/<test>.json in the build
# folder, which scripts/test adds up.
function(kpl_add_test name)
  cmake_parse_arguments(ARG "" "PARTS" "FOLDERS;SOURCES;LIBS" ${ARGN})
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
  kpl_unity(${name} FILE_NAMESPACES)
  if(KPL_TEST_FILE_OPTIONS)
    target_compile_options(${name} PRIVATE ${KPL_TEST_FILE_OPTIONS})
  endif()
  set(parts 1)
  if(ARG_PARTS GREATER 1)
    set(parts ${ARG_PARTS})
  endif()
  foreach(part RANGE 1 ${parts})
    set(test ${name})
    set(environment "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(parts GREATER 1)
      set(test ${name}.${part})
      math(EXPR shard "${part} - 1")
      list(APPEND environment "GTEST_TOTAL_SHARDS=${parts}" "GTEST_SHARD_INDEX=${shard}")
    endif()
    list(APPEND environment "GTEST_OUTPUT=json:${PROJECT_BINARY_DIR}/test-reports/${test}.json")
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
  endforeach()
endfunction()
