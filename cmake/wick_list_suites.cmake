# Run by wick_test_suites after each link of a test executable: writes one
# ctest test per GoogleTest suite of EXE into OUT. LABELS is a comma list.
# Each test's time limit is WICK_TEST_TIMEOUT when ctest reads OUT: the
# file that includes OUT sets it.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXE} failed (${status}):\n${listing}")
endif()
string(REPLACE "," ";" labels "${LABELS}")
# Suite lines start at the first column ("Suite." or "Suite.  # TypeParam
# = ..."); case lines are indented.
string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(NOT line MATCHES "^([^ ]+)\\.( .*)?$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  string(APPEND content
         "add_test([==[${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
         "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${labels}]==]"
         " WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT \${WICK_TEST_TIMEOUT})\n")
endforeach()
file(WRITE "${OUT}" "${content}")
