# Fuzz targets: one function LLVMFuzzerTestOneInput per decoder of bytes from the network or the disk.
#
# kpl_fuzz_target(name SOURCES files... LIBS libs...)
# Seeds are the files of tests/fuzz/corpus/<name>/, reproducers of past findings those of
# tests/fuzz/reproducers/<name>/ (either folder may be missing).
# - With KPL_FUZZ (clang): a libFuzzer program fuzz_<name> (scripts/fuzz runs it).
# - With KPL_TESTS: a program fuzz_<name>_replay registered with ctest as fuzz_<name>, which feeds
#   every seed and reproducer once to the target, under the build's sanitizers.
option(KPL_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
if(KPL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KPL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # Every library is instrumented for coverage; only the fuzz programs link libFuzzer's main.
  target_compile_options(kpl_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-unknown-warning-option)
  target_link_options(kpl_options INTERFACE -fsanitize=address,undefined)
endif()

set(KPL_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)

function(kpl_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(inputs ${KPL_FUZZ_DIR}/corpus/${name} ${KPL_FUZZ_DIR}/reproducers/${name})
  if(KPL_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE kpl_options ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endif()
  if(KPL_TESTS)
    # The replaying main is compiled once for every target.
    if(NOT TARGET kpl_fuzz_replay_main)
      add_library(kpl_fuzz_replay_main OBJECT ${KPL_FUZZ_DIR}/ReplayMain.cpp)
      target_link_libraries(kpl_fuzz_replay_main PRIVATE kpl_options)
    endif()
    add_executable(fuzz_${name}_replay ${ARG_SOURCES})
    target_link_libraries(fuzz_${name}_replay PRIVATE kpl_options kpl_fuzz_replay_main ${ARG_LIBS})
    add_test(NAME fuzz_${name} COMMAND fuzz_${name}_replay ${inputs})
    set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 120
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()
