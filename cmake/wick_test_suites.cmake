# ctest runs the GoogleTest suites of a test executable a few at a time, each
# few as one test named after them (SUITE+SUITE+...), with
# --gtest_filter=SUITE.*:SUITE.*: one process for several suites instead of
# one per case, which matters most in the sanitizer build, where every
# process pays for the sanitizers' start (cmake/wick_list_suites.cmake). The
# suites are listed after each link, as gtest_discover_tests lists cases.
#
#   wick_test_suites(TARGET LABELS <labels...> [COST <n>] [NORMAL_SUITES <suites...>])
#
# NORMAL_SUITES are run by the normal run only, labelled "normal" too: the
# tables that run the update over every kind of file system, step and
# command, thousands of updates that spend their time in system calls and
# under the sanitizers take four times as long; the sanitizer run checks
# the same code on the update's other tests.
#
# COST orders the tests of a build whose tests have no times yet (ctest
# starts the costliest first): the suites that start the program, the
# longest, are given a cost, so that the sanitizer run, which takes its
# times from the normal run's and that run runs only some tests, still
# starts them first.
#
# Every test has a time limit, so that a hang fails with its suite's name
# instead of running until someone kills it: WICK_TEST_TIMEOUT seconds on two
# cores or more, and four times as long on one, where the tests take longer
# (cmake/wick_test_timeout.cmake, read when ctest starts). The slowest test
# takes about two and a half minutes in the test build on two cores with the
# run's other tests beside it; the sanitizer build runs the same code several
# times slower. -DWICK_TEST_TIMEOUT=N sets another limit.

if(NOT DEFINED WICK_TEST_TIMEOUT)
  if(WICK_SANITIZE)
    set(WICK_TEST_TIMEOUT 900)
  else()
    set(WICK_TEST_TIMEOUT 300)
  endif()
endif()

function(wick_test_suites target)
  cmake_parse_arguments(S "" "COST" "LABELS;NORMAL_SUITES" ${ARGN})
  if(NOT S_COST)
    set(S_COST 0)
  endif()
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  # A ';' would split the argument of the custom command.
  string(REPLACE ";" "," labels "${S_LABELS}")
  string(REPLACE ";" "," normal_suites "${S_NORMAL_SUITES}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXE=$<TARGET_FILE:${target}>" "-DOUT=${listed}"
            "-DLABELS=${labels}" "-DNORMAL=${normal_suites}" "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -P "${PROJECT_SOURCE_DIR}/cmake/wick_list_suites.cmake"
    BYPRODUCTS "${listed}"
    VERBATIM)
  # A change to how the list is written relinks, which writes it again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/wick_list_suites.cmake")
  # Before the first build there is no list: a test says so instead, with the
  # suites' labels, so that a run that leaves the program unbuilt on purpose
  # (the normal run builds only the programs it runs) leaves it out too.
  # The limit and the cost are set here, at each configure, rather than in
  # the list written at link time, so that a new one needs no new link.
  file(WRITE "${stub}"
       "set(WICK_TEST_BASE_TIMEOUT ${WICK_TEST_TIMEOUT})\n"
       "include([==[${PROJECT_SOURCE_DIR}/cmake/wick_test_timeout.cmake]==])\n"
       "set(WICK_TEST_COST ${S_COST})\n"
       "if(EXISTS [==[${listed}]==])\n"
       "  include([==[${listed}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "  set_tests_properties([==[${target}_NOT_BUILT]==] PROPERTIES LABELS [==[${S_LABELS}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${stub}")
endfunction()
