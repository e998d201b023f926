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
# The suites named in NORMAL (a comma list) are grouped apart, labelled
# "normal" too: the normal run runs them, the sanitizer run does not.
string(REPLACE "," ";" normal_suites "${NORMAL}")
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
# Writes the tests of `group_suites`, six suites to a test, with `group_labels`.
function(add_suite_tests group_suites group_labels)
  list(LENGTH group_suites count)
  set(first 0)
  while(first LESS count)
    list(SUBLIST group_suites ${first} 6 group)
    math(EXPR first "${first} + 6")
    list(JOIN group "+" name)
    list(JOIN group ".*:" filter)
    string(APPEND content
           "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${group_labels}]==]"
           " WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT \${WICK_TEST_TIMEOUT} COST \${WICK_TEST_COST})\n")
  endwhile()
  set(content "${content}" PARENT_SCOPE)
endfunction()
set(normal_run "")
set(others "")
foreach(suite IN LISTS suites)
  if(suite IN_LIST normal_suites)
    list(APPEND normal_run ${suite})
  else()
    list(APPEND others ${suite})
  endif()
endforeach()
foreach(suite IN LISTS normal_suites)
  if(NOT suite IN_LIST suites)
    message(FATAL_ERROR "${EXE} has no suite ${suite}, which its area names to run in the normal run only")
  endif()
endforeach()
add_suite_tests("${others}" "${labels}")
add_suite_tests("${normal_run}" "${labels};normal")
file(WRITE "${OUT}" "${content}")
