# Fuzz targets: one fuzz/<name>.cc per parser of outside input, defining
# LLVMFuzzerTestOneInput, with seeds in fuzz/corpus/<name>/ and an optional
# dictionary fuzz/<name>.dict.
#
#   wick_fuzz_target(NAME DEPS <libs...>)
#   wick_fuzz_finish()          after the last target
#
# With WICK_FUZZ (`./dev fuzz`) each target is a program fuzz_<name>
# linking libFuzzer and the sanitizers, all its code instrumented for
# coverage. The other builds join the targets into one program, fuzz_replay,
# that runs every file of a target's corpus once, and ctest runs it as
# fuzz_replay_<name>: every input that ever found a fault keeps being checked
# by both runs of `./dev test`. The target files are test code, compiled once
# by the test build; the sanitizer build links them with its own program
# code, as it links the tests, so that the parsers run checked. That each
# line names the libraries its file's includes need, so that the target
# builds on its own as `./dev fuzz` builds it, is held by a test
# (AreaDependencies in src/cli), not by linking every target again.

function(wick_fuzz_target name)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  set(source "${PROJECT_SOURCE_DIR}/fuzz/${name}.cc")
  set(corpus "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  if(WICK_FUZZ)
    set(target fuzz_${name})
    add_executable(${target} "${source}")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
    target_link_libraries(${target} PRIVATE ${F_DEPS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # Compiled as the program's code is: it loads the same precompiled header.
    set_property(GLOBAL APPEND PROPERTY WICK_LIBRARIES ${target})
  else()
    # Every target is replayed by one program, fuzz_replay, which links once
    # instead of once per target: each file's entry is renamed after its
    # target and listed in a table the program looks the name up in.
    set_property(GLOBAL APPEND PROPERTY WICK_FUZZ_NAMES ${name})
    set_property(GLOBAL APPEND PROPERTY WICK_FUZZ_DEPS ${F_DEPS})
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_replay ${name} "${corpus}")
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz TIMEOUT ${WICK_TEST_TIMEOUT})
  endif()
endfunction()

# After the last wick_fuzz_target, in the builds but the fuzz build: the
# replay program and its table.
function(wick_fuzz_finish)
  if(WICK_FUZZ)
    return()
  endif()
  get_property(deps GLOBAL PROPERTY WICK_FUZZ_DEPS)
  list(REMOVE_DUPLICATES deps)
  if(NOT WICK_TEST_CODE_FROM)
    wick_fuzz_replay_sources(sources)
  endif()
  wick_test_archive(fuzz_replay_code ${sources})
  if(NOT WICK_TEST_CODE_FROM)
    # The sources are batches already.
    set_target_properties(fuzz_replay_code PROPERTIES UNITY_BUILD OFF)
    target_include_directories(fuzz_replay_code PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
    wick_test_archive_dependencies(fuzz_replay_code DEPS ${deps})
  endif()
  wick_test_program(fuzz_replay TEST_CODE fuzz_replay_code LIBRARIES ${deps})
  wick_note_test_program(fuzz_replay fuzz)
endfunction()

# The sources of fuzz_replay, in `out`: its main, the table of targets, and
# the target files in batches.
function(wick_fuzz_replay_sources out)
  get_property(names GLOBAL PROPERTY WICK_FUZZ_NAMES)
  set(table "// Made by cmake/wick_fuzz.cmake: the fuzz targets fuzz_replay runs.\n")
  string(APPEND table "#include \"fuzz_targets.h\"\n\n")
  foreach(name IN LISTS names)
    string(APPEND table "extern \"C\" int wick_fuzz_${name}(const std::uint8_t*, std::size_t);\n")
  endforeach()
  string(APPEND table "\nconst FuzzTarget kFuzzTargets[] = {\n")
  foreach(name IN LISTS names)
    string(APPEND table "    {\"${name}\", wick_fuzz_${name}},\n")
  endforeach()
  string(APPEND table "};\nconst std::size_t kFuzzTargetCount = sizeof kFuzzTargets / sizeof kFuzzTargets[0];\n")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/fuzz/fuzz_targets.cc" CONTENT "${table}" @ONLY)
  # The target files are compiled in batches, as the areas' files are: each
  # batch includes its files, every entry renamed as it comes in.
  set(batches)
  set(batch "")
  set(in_batch 0)
  list(LENGTH names count)
  set(index 0)
  foreach(name IN LISTS names)
    string(APPEND batch "#define LLVMFuzzerTestOneInput wick_fuzz_${name}\n"
                        "#include \"${PROJECT_SOURCE_DIR}/fuzz/${name}.cc\"\n"
                        "#undef LLVMFuzzerTestOneInput\n")
    math(EXPR in_batch "${in_batch} + 1")
    math(EXPR index "${index} + 1")
    if(in_batch EQUAL WICK_UNITY_BATCH_SIZE OR index EQUAL count OR NOT WICK_UNITY)
      list(LENGTH batches number)
      set(file "${PROJECT_BINARY_DIR}/fuzz/fuzz_batch_${number}.cc")
      file(CONFIGURE OUTPUT "${file}" CONTENT "// Made by cmake/wick_fuzz.cmake.\n${batch}" @ONLY)
      list(APPEND batches "${file}")
      set(batch "")
      set(in_batch 0)
    endif()
  endforeach()
  set(${out} "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc" "${PROJECT_BINARY_DIR}/fuzz/fuzz_targets.cc"
      ${batches} PARENT_SCOPE)
endfunction()
