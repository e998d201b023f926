# ctest runs each GoogleTest suite of a test executable as one test, with
# --gtest_filter=SUITE.*: one process per suite instead of one per case,
# which matters most in the sanitizer build, where every process pays for
# the sanitizers' start. The suites are listed after each link, as
# gtest_discover_tests lists cases.
#
#   wick_test_suites(TARGET LABELS <labels...>)

function(wick_test_suites target)
  cmake_parse_arguments(S "" "" "LABELS" ${ARGN})
  set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  # A ';' would split the argument of the custom command.
  string(REPLACE ";" "," labels "${S_LABELS}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXE=$<TARGET_FILE:${target}>" "-DOUT=${listed}"
            "-DLABELS=${labels}" "-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -P "${PROJECT_SOURCE_DIR}/cmake/wick_list_suites.cmake"
    BYPRODUCTS "${listed}"
    VERBATIM)
  # Before the first build there is no list: a test says so instead.
  file(WRITE "${stub}"
       "if(EXISTS [==[${listed}]==])\n"
       "  include([==[${listed}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${stub}")
endfunction()
