# Fuzz targets: one fuzz/<name>.cc per parser of outside input, defining
# LLVMFuzzerTestOneInput, with seeds in fuzz/corpus/<name>/ and an optional
# dictionary fuzz/<name>.dict.
#
#   wick_fuzz_target(NAME DEPS <libs...>)
#
# With WICK_FUZZ (clang, `./dev fuzz`) the target links libFuzzer and the
# sanitizers. Otherwise it links a small driver that runs every file of the
# corpus once, and ctest runs it as fuzz_replay_<name>, so every input that
# ever found a fault keeps being checked by the ordinary test run.

option(WICK_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

if(WICK_FUZZ)
  # Everything is instrumented for coverage; only the targets link the fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(wick_fuzz_target name)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} "${PROJECT_SOURCE_DIR}/fuzz/${name}.cc")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
  target_link_libraries(${target} PRIVATE ${F_DEPS})
  if(WICK_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc")
    add_test(NAME fuzz_replay_${name}
             COMMAND ${target} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()
