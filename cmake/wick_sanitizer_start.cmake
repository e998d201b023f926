# The sanitizer build links cmake/sanitizer_start.c, which has the kernel map
# the memory the sanitizer runtime barely uses in fewer, cheaper steps than a
# page fault per page, into every executable defined so far. Included last,
# once every executable is defined. The file runs before the runtime is ready
# and while it shuts down: it is compiled without the sanitizers.
add_library(wick_sanitizer_start OBJECT "${CMAKE_CURRENT_LIST_DIR}/sanitizer_start.c")
target_compile_options(wick_sanitizer_start PRIVATE -fno-sanitize=all)

function(wick_executables_in dir out)
  set(found)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    wick_executables_in("${subdir}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

wick_executables_in("${PROJECT_SOURCE_DIR}" executables)
foreach(executable IN LISTS executables)
  target_link_libraries(${executable} PRIVATE wick_sanitizer_start)
endforeach()

# The runtime still lays out memory as the file assumes, and the leak check
# still finds the leaks of a program linked with the file, and only those.
add_executable(sanitizer_start_leak_test "${CMAKE_CURRENT_LIST_DIR}/sanitizer_start_leak_test.c")
target_link_libraries(sanitizer_start_leak_test PRIVATE wick_sanitizer_start)
add_test(NAME sanitizer_start_leak_check COMMAND sanitizer_start_leak_test)
set_tests_properties(sanitizer_start_leak_check PROPERTIES
  PASS_REGULAR_EXPRESSION "layout as sanitizer_start.c assumes.*LeakSanitizer: detected memory leaks.*leaked in 2 allocation"
  FAIL_REGULAR_EXPRESSION "Direct leak of 64 byte;sanitizer_start: ")
