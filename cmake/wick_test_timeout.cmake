# Included by ctest where it reads a directory's tests: sets
# WICK_TEST_TIMEOUT, the time limit of each test, from WICK_TEST_BASE_TIMEOUT,
# the limit on two cores or more, and four times that on one.
#
# The longest tables run a writer beside the command they race and start
# processes of their own; with two cores they have one to themselves once
# the run's other tests end, with one they share it to the last. Pinned to
# one core beside other work, one case of them took 826 s where a run on two
# takes the whole group in 140: a limit set for two cores stops them there
# though nothing hangs. The cores counted are those the run may use (`nproc`
# honours `taskset` and a container's CPU set), read when ctest starts
# rather than when the build was configured, so that one build directory
# tested on fewer cores gets the longer limit.
set(WICK_TEST_TIMEOUT ${WICK_TEST_BASE_TIMEOUT})
execute_process(COMMAND nproc OUTPUT_VARIABLE wick_cores OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE wick_nproc_status ERROR_QUIET)
if(wick_nproc_status EQUAL 0 AND wick_cores STREQUAL "1")
  math(EXPR WICK_TEST_TIMEOUT "${WICK_TEST_BASE_TIMEOUT} * 4")
endif()
