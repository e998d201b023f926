# One static library per area folder, plus one GoogleTest executable made of
# the folder's *_test.cc files.
#
#   wick_area(NAME DEPS <libs...> [TEST_DEPS <libs...>] [NOSAN] [BLACKBOX])
#
# Files:
#   *_test.cc                 tests of the area (executable NAME_tests)
#   *_bench.cc                benchmarks of the area (one executable each, named after the file,
#                             Google Benchmark), built only on request
#                             (`./dev bench`, or `cmake --build build --target
#                             benchmarks`) and never run by the suite
#   testing/*.cc              test-support code (library wick_NAME_testing),
#                             linked into this area's tests; other areas' tests
#                             use it through TEST_DEPS
#   main.cc                   the program entry, not part of any library
#   *_module_entry.cc         the entry of a module the program loads, built
#                             by the area's own CMakeLists.txt
#   everything else *.cc      the library wick_NAME
# NOSAN labels the tests "nosan": they use a dependency that cannot run under
# the sanitizers, so the sanitizer build skips them. BLACKBOX makes the tests
# wait for the wickctl binary (WICKCTL_BIN), which they run.

# Marks test code (tests, test support, fuzz replay drivers): the sanitizer
# build leaves it uninstrumented, and it gets its own compile options, added
# after the build type's. The test build compiles the program's libraries as
# the shipped program is compiled, so that one build serves both the tests
# and the package, and its test code at a cheaper level.
set(WICK_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options of the test code only")

function(wick_test_code target)
  set_target_properties(${target} PROPERTIES WICK_TEST_CODE ON)
  if(WICK_TEST_COMPILE_OPTIONS)
    separate_arguments(options UNIX_COMMAND "${WICK_TEST_COMPILE_OPTIONS}")
    target_compile_options(${target} PRIVATE ${options})
  endif()
endfunction()

set(WICK_TEST_TARGETS "" CACHE INTERNAL "")
set(WICK_BENCH_TARGETS "" CACHE INTERNAL "")

# A unity build compiles the files of a target in batches of 8, one
# translation unit each: the standard library, GoogleTest and the JSON
# library are parsed once per batch instead of once per file, which halves
# the CPU time of a clean build. Files in one batch share a translation unit,
# so names in anonymous namespaces must differ between the files of an area.
option(WICK_UNITY "Compile each target's files in batches of 8" ON)
set(WICK_UNITY_BATCH_SIZE 8)

# Without the unity build, precompiled headers are the cheaper way to parse
# the widely used headers once per target; with it they cost more than they
# save (every batch would pull in the whole JSON library).
if(WICK_UNITY)
  set(wick_pch_default OFF)
else()
  set(wick_pch_default ON)
endif()
option(WICK_PCH "Precompile the widely used library headers" ${wick_pch_default})
set(WICK_PCH_HEADERS <nlohmann/json.hpp> <string> <string_view> <vector> <optional> <map> <memory>)

function(wick_unity target)
  if(WICK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${WICK_UNITY_BATCH_SIZE})
    # A class of a .cc file with a member of that file's anonymous namespace
    # is fine on its own; once the file is included into a batch, GCC warns.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(wick_area name)
  cmake_parse_arguments(A "NOSAN;BLACKBOX" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cc" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  set(lib_srcs)
  set(test_srcs)
  set(support_srcs)
  set(bench_srcs)
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${f}")
    if(rel MATCHES "(^|/)testdata/" OR rel STREQUAL "main.cc" OR rel MATCHES "_module_entry\\.cc$")
      continue()
    elseif(rel MATCHES "_bench\\.cc$")
      list(APPEND bench_srcs "${f}")
    elseif(rel MATCHES "(^|/)testing/")
      list(APPEND support_srcs "${f}")
    elseif(rel MATCHES "_test\\.cc$")
      list(APPEND test_srcs "${f}")
    else()
      list(APPEND lib_srcs "${f}")
    endif()
  endforeach()

  if(lib_srcs)
    add_library(wick_${name} STATIC ${lib_srcs})
    wick_unity(wick_${name})
    target_include_directories(wick_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(wick_${name} PUBLIC ${A_DEPS})
    if(WICK_PCH)
      target_precompile_headers(wick_${name} PRIVATE ${WICK_PCH_HEADERS})
    endif()
  else()
    add_library(wick_${name} INTERFACE)
    target_include_directories(wick_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(wick_${name} INTERFACE ${A_DEPS})
  endif()

  set(support_lib)
  if(support_srcs)
    add_library(wick_${name}_testing STATIC ${support_srcs})
    wick_unity(wick_${name}_testing)
    wick_test_code(wick_${name}_testing)
    target_link_libraries(wick_${name}_testing PUBLIC wick_${name} GTest::gtest ${A_TEST_DEPS})
    target_compile_definitions(wick_${name}_testing PUBLIC
      WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      WICK_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
      WICKCTL_BIN="${PROJECT_BINARY_DIR}/wickctl")
    set(support_lib wick_${name}_testing)
  endif()

  if(test_srcs)
    add_executable(${name}_tests ${test_srcs})
    wick_unity(${name}_tests)
    wick_test_code(${name}_tests)
    target_link_libraries(${name}_tests PRIVATE wick_${name} ${support_lib} ${A_TEST_DEPS}
                          GTest::gtest_main GTest::gmock)
    # Case tables name only the members a case needs.
    target_compile_options(${name}_tests PRIVATE -Wno-missing-field-initializers)
    target_compile_definitions(${name}_tests PRIVATE
      WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      WICK_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
      WICK_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
      WICKCTL_BIN="${PROJECT_BINARY_DIR}/wickctl")
    if(WICK_PCH)
      target_precompile_headers(${name}_tests PRIVATE ${WICK_PCH_HEADERS} <gtest/gtest.h>)
    endif()
    set(labels ${name})
    if(A_NOSAN)
      list(APPEND labels nosan)
    endif()
    wick_test_suites(${name}_tests LABELS ${labels})
    if(A_BLACKBOX)
      set(WICK_TEST_TARGETS ${WICK_TEST_TARGETS} ${name}_tests CACHE INTERNAL "")
    endif()
  endif()

  # One executable per benchmark file, named after it: a file may bring its
  # own main(), else Google Benchmark's is linked in.
  foreach(bench IN LISTS bench_srcs)
    get_filename_component(bench_name "${bench}" NAME_WE)
    add_executable(${bench_name} EXCLUDE_FROM_ALL "${bench}")
    target_link_libraries(${bench_name} PRIVATE wick_${name} ${support_lib} ${A_TEST_DEPS})
    if(benchmark_FOUND)
      target_link_libraries(${bench_name} PRIVATE benchmark::benchmark_main)
    endif()
    target_compile_definitions(${bench_name} PRIVATE
      WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      WICK_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data"
      WICKCTL_BIN="${PROJECT_BINARY_DIR}/wickctl")
    set(WICK_BENCH_TARGETS ${WICK_BENCH_TARGETS} ${bench_name} CACHE INTERNAL "")
  endforeach()
endfunction()

# Black-box tests run the real binary: their executables wait for it.
function(wick_finish_tests)
  foreach(t IN LISTS WICK_TEST_TARGETS)
    add_dependencies(${t} wickctl)
  endforeach()
  # `./dev bench` builds this and runs every program in the list it writes.
  add_custom_target(benchmarks)
  set(list "")
  foreach(b IN LISTS WICK_BENCH_TARGETS)
    add_dependencies(benchmarks ${b})
    string(APPEND list "$<TARGET_FILE:${b}>\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/benchmarks.txt" CONTENT "${list}")
endfunction()
