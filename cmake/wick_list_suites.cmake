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
#
# The cases of a suite instantiated as `Alone` (INSTANTIATE_TEST_SUITE_P(
# Alone, ...)) each take long enough that ctest runs each as a test of its
# own, named Alone/SUITE.CASE, beside the others.
#
# The suites named in NORMAL (a comma list; an `Alone` suite by its name
# after "Alone/") are grouped apart and labelled "normal" too: the normal
# run runs them, the sanitizer run does not.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXE} failed (${status}):\n${listing}")
endif()
string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "," ";" normal_suites "${NORMAL}")
# What follows a name ("  # GetParam() = ...", "  # TypeParam = ...") may
# hold any character, ';' and '[' among them, which CMake's lists take for
# their own; the names themselves hold none.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# Suite lines start at the first column ("Suite."); case lines are indented.
set(suites "")
set(normal_run "")
set(alone "")
set(normal_alone "")
set(named "")
set(suite_alone FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^Alone/" "" bare "${suite}")
    set(suite_alone FALSE)
    if(NOT bare STREQUAL suite)
      set(suite_alone TRUE)
    endif()
    set(suite_normal FALSE)
    if(bare IN_LIST normal_suites)
      set(suite_normal TRUE)
      list(APPEND named "${bare}")
    endif()
    if(suite_alone)
      # Its cases follow.
    elseif(suite_normal)
      list(APPEND normal_run "${suite}")
    else()
      list(APPEND suites "${suite}")
    endif()
  elseif(suite_alone AND line MATCHES "^  ([^ ]+)$")
    if(suite_normal)
      list(APPEND normal_alone "${suite}.${CMAKE_MATCH_1}")
    else()
      list(APPEND alone "${suite}.${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
foreach(suite IN LISTS normal_suites)
  if(NOT suite IN_LIST named)
    message(FATAL_ERROR "${EXE} has no suite ${suite}, which its area names to run in the normal run only")
  endif()
endforeach()

set(content "")
# The test NAME runs the cases FILTER picks, with the labels TEST_LABELS.
function(add_listed_test name filter test_labels)
  string(APPEND content
         "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${test_labels}]==]"
         " WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT \${WICK_TEST_TIMEOUT} COST \${WICK_TEST_COST})\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()
# The tests of GROUP_SUITES, six suites to a test.
function(add_grouped_tests group_suites test_labels)
  list(LENGTH group_suites count)
  set(first 0)
  while(first LESS count)
    list(SUBLIST group_suites ${first} 6 group)
    math(EXPR first "${first} + 6")
    list(JOIN group "+" name)
    list(JOIN group ".*:" filter)
    add_listed_test("${name}" "${filter}.*" "${test_labels}")
  endwhile()
  set(content "${content}" PARENT_SCOPE)
endfunction()
add_grouped_tests("${suites}" "${labels}")
add_grouped_tests("${normal_run}" "${labels};normal")
foreach(name IN LISTS alone)
  add_listed_test("${name}" "${name}" "${labels}")
endforeach()
foreach(name IN LISTS normal_alone)
  add_listed_test("${name}" "${name}" "${labels};normal")
endforeach()
file(WRITE "${OUT}" "${content}")
