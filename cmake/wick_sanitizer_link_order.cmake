# The check that the sanitizer build's test programs run the instrumented
# copy of what their test code and the program code both define
# (cmake/sanitizer_link_order_test.cc). Its two sides are made as the areas'
# are: a library of program code, and an archive of test code that the
# sanitizer build of `./dev test` takes from the test build. Its program is
# linked as the test programs are, so that it fails when their link order
# lets the test code's copies win. Included after the last area.
add_library(wick_sanitizer_link_order STATIC "${CMAKE_CURRENT_LIST_DIR}/sanitizer_link_order.cc")
target_link_libraries(wick_sanitizer_link_order PUBLIC wick_core)
set_property(GLOBAL APPEND PROPERTY WICK_LIBRARIES wick_sanitizer_link_order)
wick_test_archive(sanitizer_link_order_test_code "${CMAKE_CURRENT_LIST_DIR}/sanitizer_link_order_test.cc")
if(NOT WICK_TEST_CODE_FROM)
  wick_test_archive_dependencies(sanitizer_link_order_test_code DEPS wick_sanitizer_link_order)
endif()
if(WICK_SANITIZE)
  wick_test_program(sanitizer_link_order_test TEST_CODE sanitizer_link_order_test_code
                    LIBRARIES wick_sanitizer_link_order)
  add_test(NAME sanitizer_link_order_check COMMAND sanitizer_link_order_test)
  set_tests_properties(sanitizer_link_order_check PROPERTIES TIMEOUT 60
    PASS_REGULAR_EXPRESSION "ERROR: AddressSanitizer: heap-buffer-overflow"
    FAIL_REGULAR_EXPRESSION "sanitizer_link_order: ")
endif()
