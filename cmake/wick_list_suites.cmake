# Run by wick_test_suites after each link of a test executable: writes the
# ctest tests of EXE's GoogleTest suites into OUT. LABELS is a comma list.
# Each test's time limit is WICK_TEST_TIMEOUT and its cost WICK_TEST_COST
# when ctest reads OUT: the file that includes OUT sets them.
#
# A test runs up to six suites, in one process: each process of the
# sanitizer build pays a tenth of a second for the sanitizers' start and
# leak check, more than most suites take. A test is named after its suites,
# joined by "+", so that `ctest -R SUITE` runs SUITE (with the others of its
# test).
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
set(suites "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^([^ ]+)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(content "")
list(LENGTH suites count)
set(first 0)
while(first LESS count)
  list(SUBLIST suites ${first} 6 group)
  math(EXPR first "${first} + 6")
  list(JOIN group "+" name)
  list(JOIN group ".*:" filter)
  string(APPEND content
         "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}.*]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${labels}]==]"
         " WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT \${WICK_TEST_TIMEOUT} COST \${WICK_TEST_COST})\n")
endwhile()
file(WRITE "${OUT}" "${content}")
