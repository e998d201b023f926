# One static library per area folder, plus one GoogleTest executable made of
# the folder's *_test.cc files (compiled into the archive NAME_test_code).
#
#   wick_area(NAME DEPS <libs...> [TEST_DEPS <libs...>] [NOSAN] [BLACKBOX]
#             [NORMAL_SUITES <suites...>])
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
# the sanitizers, so the sanitizer build skips them. NORMAL_SUITES are
# GoogleTest suites the normal run alone runs (cmake/wick_test_suites.cmake). BLACKBOX makes the tests
# wait for the wickctl binary, which they run (core/testing/build_tree.h
# finds it beside the build's CMakeCache.txt).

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

# The test code is compiled once, by the test build: the sanitizer build
# (configured with WICK_TEST_CODE_FROM, the test build's directory) links the
# test build's archives of test code instead of compiling the same sources
# again. That build must be made first. Test code is not instrumented in
# either build, so one compiled copy serves both; the programs that link it
# keep the program code's copy of what both define
# (wick_link_program_code_first).
set(WICK_TEST_CODE_FROM "" CACHE PATH "Build directory whose test code archives this build links")

# Whether `flags` (one string, as a command line has them) leave NDEBUG
# defined, in `out`.
function(wick_defines_ndebug out flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(defined OFF)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-DNDEBUG(=.*)?$")
      set(defined ON)
    elseif(flag STREQUAL "-UNDEBUG")
      set(defined OFF)
    endif()
  endforeach()
  set(${out} ${defined} PARENT_SCOPE)
endfunction()

# The code linked from that build and the program code compiled here include
# the same header-only code (the JSON library, toml++). Compiled on one side
# with NDEBUG and on the other without, its inline functions would have two
# definitions, assertions in one and none in the other, and the linker would
# keep either: both builds define NDEBUG alike, or this one stops.
if(WICK_TEST_CODE_FROM)
  load_cache("${WICK_TEST_CODE_FROM}" READ_WITH_PREFIX from_
             CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS WICK_TEST_COMPILE_OPTIONS)
  string(TOUPPER "${from_CMAKE_BUILD_TYPE}" from_type)
  load_cache("${WICK_TEST_CODE_FROM}" READ_WITH_PREFIX from_ CMAKE_CXX_FLAGS_${from_type})
  set(from_flags "${from_CMAKE_CXX_FLAGS} ${from_CMAKE_CXX_FLAGS_${from_type}}")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" own_type)
  wick_defines_ndebug(own_ndebug "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${own_type}}")
  wick_defines_ndebug(from_ndebug "${from_flags}")
  wick_defines_ndebug(from_test_ndebug "${from_flags} ${from_WICK_TEST_COMPILE_OPTIONS}")
  if(NOT own_ndebug STREQUAL from_ndebug OR NOT own_ndebug STREQUAL from_test_ndebug)
    message(FATAL_ERROR "NDEBUG: this build's program code ${own_ndebug}, the program and test code of "
                        "${WICK_TEST_CODE_FROM} ${from_ndebug} and ${from_test_ndebug}; the code linked from "
                        "there must be compiled alike")
  endif()
endif()

# A test program's code is in archives; the program itself has one empty
# source file.
set(WICK_EMPTY_SOURCE "${PROJECT_BINARY_DIR}/wick_empty.cc")
file(CONFIGURE OUTPUT "${WICK_EMPTY_SOURCE}"
     CONTENT "// The code of the program that links this is in the archives it links.\n")

# An archive of test code (test support, or an area's tests) links its test
# dependencies through wick_link_test_dependencies, once every target is
# defined (an area's module entry comes after the area): object libraries
# among them are named to the archive's users only. CMake would otherwise copy
# their objects into the archive, and the sanitizer build would link the test
# build's uninstrumented copy of program code. With USERS the archive's users
# get its dependencies (test support); without, only its own compile does.
function(wick_test_archive_dependencies target)
  cmake_parse_arguments(D "USERS" "" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY WICK_TEST_ARCHIVES ${target})
  set_target_properties(${target} PROPERTIES WICK_TEST_DEPS "${D_DEPS}" WICK_TEST_DEPS_USERS ${D_USERS})
endfunction()

function(wick_link_test_dependencies)
  get_property(archives GLOBAL PROPERTY WICK_TEST_ARCHIVES)
  foreach(archive IN LISTS archives)
    get_target_property(deps ${archive} WICK_TEST_DEPS)
    get_target_property(users ${archive} WICK_TEST_DEPS_USERS)
    get_target_property(imported ${archive} IMPORTED)
    set(objects "")
    set(libraries "")
    foreach(dep IN LISTS deps)
      set(type "")
      if(TARGET ${dep})
        get_target_property(type ${dep} TYPE)
      endif()
      if(type STREQUAL "OBJECT_LIBRARY")
        list(APPEND objects ${dep})
      else()
        list(APPEND libraries ${dep})
      endif()
    endforeach()
    if(users)
      if(imported)
        target_link_libraries(${archive} INTERFACE ${libraries} ${objects})
      else()
        target_link_libraries(${archive} PUBLIC ${libraries})
        target_link_libraries(${archive} INTERFACE ${objects})
      endif()
    elseif(NOT imported)
      target_link_libraries(${archive} PRIVATE ${libraries})
    endif()
  endforeach()
endfunction()

# wick_test_archive(TARGET <sources...>): a static library of test code,
# compiled here, or the one of the same name in WICK_TEST_CODE_FROM.
function(wick_test_archive target)
  if(WICK_TEST_CODE_FROM)
    wick_archive_of_test_build(${target})
  else()
    add_library(${target} STATIC ${ARGN})
    wick_unity(${target})
    wick_test_code(${target})
    if(WICK_PCH)
      target_precompile_headers(${target} REUSE_FROM wick_test_headers)
    endif()
  endif()
endfunction()

# wick_test_program(TARGET TEST_CODE <archive> LIBRARIES <libraries...>): a
# program made of an archive of test code, every object of it linked (tests
# register themselves as the program starts, not because something refers
# to them), and the libraries it uses; the libraries of program code among
# them are linked first (wick_link_program_code_first).
function(wick_test_program target)
  cmake_parse_arguments(P "" "TEST_CODE" "LIBRARIES" ${ARGN})
  add_executable(${target} "${WICK_EMPTY_SOURCE}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${P_TEST_CODE}>" ${P_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY WICK_PROGRAM_CODE_FIRST ${target})
endfunction()

# Which run of `./dev test` runs a test, by its labels. Each test runs once
# but the fuzz replays, which are cheap and run in both. The normal run runs
# the tests of the program's entry (cli), which start the program as users
# get it (the sanitizers check the same code run in process, by the
# commands' scenario rows), the fuzz replays, and the tests labelled nosan
# (a dependency that cannot run under the sanitizers) or normal
# (comparisons with independent tools over many inputs, which under the
# sanitizers would mostly pay for the program's start). The sanitizer run
# runs every other test. `dev` takes its ctest filters from the files the
# build writes, normal_run_labels.txt and normal_only_labels.txt.
set(WICK_NORMAL_RUN_LABELS cli fuzz nosan normal)
set(WICK_NORMAL_ONLY_LABELS cli nosan normal)

# Records `program` as a test program whose tests all carry the labels
# given: the target normal_run builds those the normal run runs, and the
# sanitizer build makes those the normal run alone runs only on request.
function(wick_note_test_program program)
  set(normal_run OFF)
  set(normal_only OFF)
  foreach(label IN LISTS ARGN)
    if(label IN_LIST WICK_NORMAL_RUN_LABELS)
      set(normal_run ON)
    endif()
    if(label IN_LIST WICK_NORMAL_ONLY_LABELS)
      set(normal_only ON)
    endif()
  endforeach()
  if(normal_run)
    set_property(GLOBAL APPEND PROPERTY WICK_NORMAL_RUN_PROGRAMS ${program})
  endif()
  if(normal_only AND WICK_SANITIZE)
    set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# The libraries of program code (WICK_LIBRARIES) that `target` links,
# directly or through the libraries it links, in `out`.
function(wick_program_libraries_of target out)
  get_property(program_libraries GLOBAL PROPERTY WICK_LIBRARIES)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  set(found "")
  while(queue)
    list(POP_FRONT queue item)
    # A library linked only at link time, or with a feature, is named inside
    # an expression; other expressions (a library for the program users
    # run) name none of ours.
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(item "${CMAKE_MATCH_1}")
    elseif(item MATCHES "^\\$<LINK_LIBRARY:[^,>]+,([^>]+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item IN_LIST program_libraries)
      list(APPEND found ${item})
    endif()
    get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A program that links test code beside program code gets one copy of what
# both define: the templates and inline functions of the JSON library, the
# standard containers, Result, Error. The linker keeps the copy of the first
# object it reads that defines it, whatever the order of the archives: an
# object of an archive is read once something refers to it, and the test
# code's objects, linked whole, come first. In the sanitizer build the test
# code is compiled without the sanitizers, so the program code would run
# unchecked wherever it calls such a function. The program's libraries are
# linked before everything else, whole, so that their copies are the ones
# kept (cmake/sanitizer_link_order_test.cc fails otherwise); in the test
# build, the copies kept are then those compiled as users get them. Nearly
# every object of those libraries is linked anyway (each is a batch of 64
# files): the programs grow by a few hundredths.
function(wick_link_program_code_first)
  get_property(programs GLOBAL PROPERTY WICK_PROGRAM_CODE_FIRST)
  foreach(program IN LISTS programs)
    wick_program_libraries_of(${program} libraries)
    set(options "")
    foreach(library IN LISTS libraries)
      list(APPEND options "$<TARGET_FILE:${library}>")
    endforeach()
    if(options)
      target_link_options(${program} BEFORE PRIVATE LINKER:--whole-archive ${options} LINKER:--no-whole-archive)
    endif()
  endforeach()
endfunction()

set(WICK_TEST_TARGETS "" CACHE INTERNAL "")
set(WICK_BENCH_TARGETS "" CACHE INTERNAL "")

# A unity build compiles the files of a target in batches of 64, one
# translation unit each: the standard library, GoogleTest, the JSON library
# and the project's own headers are parsed once per batch instead of once
# per file. Against one file at a time this halves the CPU time of a clean
# build; batches of 32 take a quarter less than batches of 8, and batches of
# 64 a fifteenth less than batches of 32 (the test build: 475 against 511
# CPU seconds; its largest batch takes 0.7 GB). Files in one batch share a
# translation unit, so names in anonymous namespaces must differ between the
# files of an area.
option(WICK_UNITY "Compile each target's files in batches of 64" ON)
set(WICK_UNITY_BATCH_SIZE 64)

# Precompiled headers: the JSON library and the standard headers most files
# include, and for the test code GoogleTest too. Each kind of code has one,
# compiled once and loaded by each of its batches, which would otherwise
# parse these headers and instantiate their templates again every time
# (about two seconds of CPU per batch of test code, up to two per batch of the
# program's code). A header must be compiled with the options of the code
# that loads it: the program's code has two, for the libraries the modules
# link (position-independent) and for the others.
option(WICK_PCH "Precompile the widely used headers, once per kind of code" ON)
set(WICK_PCH_HEADERS <nlohmann/json.hpp> <algorithm> <filesystem> <functional> <map> <memory>
    <optional> <set> <string> <string_view> <variant> <vector>)
set(WICK_TEST_PCH_HEADERS <gtest/gtest.h> ${WICK_PCH_HEADERS} <chrono> <fstream> <sstream>)

# wick_precompiled_headers(TARGET <libraries...> HEADERS <headers...>): an
# object library of no code whose precompiled header other targets reuse. It
# takes the compile options every area gets through the core library (such as
# -pthread), without depending on it.
function(wick_precompiled_headers target)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  add_library(${target} OBJECT "${WICK_EMPTY_SOURCE}")
  target_link_libraries(${target} PRIVATE ${P_UNPARSED_ARGUMENTS})
  target_compile_options(${target} PRIVATE "$<TARGET_PROPERTY:wick_core,INTERFACE_COMPILE_OPTIONS>")
  target_precompile_headers(${target} PRIVATE ${P_HEADERS})
endfunction()

if(WICK_PCH AND NOT WICK_TEST_CODE_FROM)
  wick_precompiled_headers(wick_test_headers GTest::gtest nlohmann_json::nlohmann_json
                           HEADERS ${WICK_TEST_PCH_HEADERS})
  wick_test_code(wick_test_headers)
endif()

function(wick_unity target)
  if(WICK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${WICK_UNITY_BATCH_SIZE})
  endif()
endfunction()

function(wick_area name)
  cmake_parse_arguments(A "NOSAN;BLACKBOX" "" "DEPS;TEST_DEPS;NORMAL_SUITES" ${ARGN})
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
    set_property(GLOBAL APPEND PROPERTY WICK_LIBRARIES wick_${name})
    target_include_directories(wick_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(wick_${name} PUBLIC ${A_DEPS})
  else()
    add_library(wick_${name} INTERFACE)
    target_include_directories(wick_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(wick_${name} INTERFACE ${A_DEPS})
  endif()

  set(support_lib)
  if(support_srcs)
    set(support_lib wick_${name}_testing)
    wick_test_archive(${support_lib} ${support_srcs})
    wick_test_archive_dependencies(${support_lib} USERS DEPS wick_${name} GTest::gtest ${A_TEST_DEPS})
    if(NOT WICK_TEST_CODE_FROM)
      target_compile_definitions(${support_lib} PUBLIC
        WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
  endif()

  if(test_srcs)
    # The tests register themselves as the program starts: every object of
    # the archive is linked, not only those something refers to.
    wick_test_archive(${name}_test_code ${test_srcs})
    if(NOT WICK_TEST_CODE_FROM)
      wick_test_archive_dependencies(${name}_test_code
        DEPS wick_${name} ${support_lib} ${A_TEST_DEPS} GTest::gtest GTest::gmock)
      # Case tables name only the members a case needs.
      target_compile_options(${name}_test_code PRIVATE -Wno-missing-field-initializers)
      target_compile_definitions(${name}_test_code PRIVATE
        WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
    wick_test_program(${name}_tests TEST_CODE ${name}_test_code
                      LIBRARIES wick_${name} ${support_lib} ${A_TEST_DEPS} GTest::gtest_main GTest::gmock)
    set(labels ${name})
    if(A_NOSAN)
      list(APPEND labels nosan)
    endif()
    # Black-box suites start the program: the longest, started first.
    set(cost 0)
    if(A_BLACKBOX)
      set(cost 100)
    endif()
    wick_test_suites(${name}_tests LABELS ${labels} COST ${cost} NORMAL_SUITES ${A_NORMAL_SUITES})
    wick_note_test_program(${name}_tests ${labels})
    if(A_NORMAL_SUITES)
      set_property(GLOBAL APPEND PROPERTY WICK_NORMAL_RUN_PROGRAMS ${name}_tests)
    endif()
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
      WICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(WICK_BENCH_TARGETS ${WICK_BENCH_TARGETS} ${bench_name} CACHE INTERNAL "")
  endforeach()
endfunction()

# After the last area, when each library's position independence is known:
# the libraries of the program's code reuse the precompiled header made with
# their options. One whose files carry flags of their own (the engine's,
# which see the engine's own, older copy of ICU's headers) parses its
# headers itself.
function(wick_share_program_headers)
  if(NOT WICK_PCH)
    return()
  endif()
  wick_precompiled_headers(wick_program_headers nlohmann_json::nlohmann_json
                           HEADERS ${WICK_PCH_HEADERS})
  wick_precompiled_headers(wick_program_headers_pic nlohmann_json::nlohmann_json
                           HEADERS ${WICK_PCH_HEADERS})
  set_target_properties(wick_program_headers_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
  get_property(libraries GLOBAL PROPERTY WICK_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_target_property(sources ${library} SOURCES)
    set(own_flags "")
    foreach(source IN LISTS sources)
      get_source_file_property(flags "${source}" TARGET_DIRECTORY ${library} COMPILE_FLAGS)
      if(flags)
        set(own_flags ON)
      endif()
    endforeach()
    if(own_flags)
      continue()
    endif()
    get_target_property(pic ${library} POSITION_INDEPENDENT_CODE)
    if(pic)
      target_precompile_headers(${library} REUSE_FROM wick_program_headers_pic)
    else()
      target_precompile_headers(${library} REUSE_FROM wick_program_headers)
    endif()
  endforeach()
endfunction()

# Black-box tests run the real binary: their executables wait for it.
function(wick_finish_tests)
  wick_link_test_dependencies()
  wick_link_program_code_first()
  foreach(t IN LISTS WICK_TEST_TARGETS)
    add_dependencies(${t} wickctl)
  endforeach()
  # What the normal run of `./dev test` builds, instead of every target: the
  # program with what its package holds, the test programs whose tests that
  # run runs, and every archive of test code, which the sanitizer build
  # links into its own test programs. The other test programs of this build
  # would be linked for nothing: their tests run in the sanitizer build only.
  if(NOT WICK_TEST_CODE_FROM)
    get_property(programs GLOBAL PROPERTY WICK_NORMAL_RUN_PROGRAMS)
    get_property(archives GLOBAL PROPERTY WICK_TEST_ARCHIVES)
    add_custom_target(normal_run)
    add_dependencies(normal_run wickctl wickctl_docs ${programs} ${archives})
    list(JOIN WICK_NORMAL_RUN_LABELS "|" labels)
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/normal_run_labels.txt" CONTENT "^(${labels})$\n")
    list(JOIN WICK_NORMAL_ONLY_LABELS "|" labels)
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/normal_only_labels.txt" CONTENT "^(${labels})$\n")
  endif()
  # `./dev bench` builds this and runs every program in the list it writes.
  add_custom_target(benchmarks)
  set(list "")
  foreach(b IN LISTS WICK_BENCH_TARGETS)
    add_dependencies(benchmarks ${b})
    string(APPEND list "$<TARGET_FILE:${b}>\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/benchmarks.txt" CONTENT "${list}")
endfunction()
