# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged:
# the Depends field of the Debian package, read by dpkg-shlibdeps from the
# shared libraries that the program and its modules need.
#
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS runs the same tool, but it also
# adds postinst and postrm scripts that call ldconfig for every shared object
# below /usr/lib/, which the modules in /usr/lib/wickctl/ are. They are
# private files that the program loads by path; the package installs no
# library for the system's linker to find, so it needs no script.

set(wick_binaries_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/wickctl")
file(GLOB wick_binaries "${wick_binaries_dir}/*")
if(NOT wick_binaries)
  message(FATAL_ERROR "nothing staged in ${wick_binaries_dir}")
endif()

find_program(WICK_SHLIBDEPS dpkg-shlibdeps)
if(NOT WICK_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed for the package's dependencies")
endif()

# dpkg-shlibdeps works in a source package's directory: an empty
# debian/control makes one.
set(wick_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${wick_work}")
file(WRITE "${wick_work}/debian/control" "")
execute_process(COMMAND "${WICK_SHLIBDEPS}" -O ${wick_binaries}
                WORKING_DIRECTORY "${wick_work}"
                RESULT_VARIABLE wick_result
                OUTPUT_VARIABLE wick_output
                ERROR_VARIABLE wick_errors)
file(REMOVE_RECURSE "${wick_work}")
if(NOT wick_result EQUAL 0 OR NOT wick_output MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${wick_result}):\n${wick_errors}${wick_output}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
