# The documents the package installs beside the program, made at build time
# (target wickctl_docs, built with the program):
#
#   wickctl.1.gz       the manual page, written from the program's own
#                      `--help` and `commands --json`, its tables of
#                      environment variables and files (printed by
#                      wickctl_doc_tables) and README.md's exit statuses by
#                      packaging/wickctl_manpage.py, so that it never
#                      disagrees with --help
#   README.md.gz       the README
#   IMPORTERS.md.gz    the importers' reference, which the README links to
#   changelog.gz       packaging/changelog, the Debian changelog of this
#                      package (a native one: its version has no revision)
#
# Debian compresses documents with `gzip -9n`: no name or time stamp, so the
# same input gives the same bytes.

find_program(WICK_PYTHON python3 REQUIRED)
find_program(WICK_GZIP gzip REQUIRED)

# The changelog's newest entry is for the version the program prints.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" wick_changelog_head LIMIT_COUNT 1)
string(REPLACE "-" "~" wick_deb_version "${WICKCTL_VERSION}")
if(NOT wick_changelog_head MATCHES "^wickctl \\(${wick_deb_version}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for ${wick_deb_version}: ${wick_changelog_head}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog")

# The tables are header-only data of the cli area; the tool needs no library.
add_executable(wickctl_doc_tables "${PROJECT_SOURCE_DIR}/packaging/wickctl_doc_tables.cc")
target_include_directories(wickctl_doc_tables PRIVATE "${PROJECT_SOURCE_DIR}/src")

set(wick_docs_dir "${PROJECT_BINARY_DIR}/docs")
if(WICK_TEST_CODE_FROM)
  # The page is the same text whichever build's program prints it: a build
  # that links another build's test code takes that build's page too, rather
  # than running its own, slower program some two hundred times. (Help of
  # every path is rendered in its own tests all the same.)
  add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/wickctl.1"
    COMMAND "${CMAKE_COMMAND}" -E copy "${WICK_TEST_CODE_FROM}/wickctl.1" "${PROJECT_BINARY_DIR}/wickctl.1"
    DEPENDS "${WICK_TEST_CODE_FROM}/wickctl.1"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/wickctl.1"
    COMMAND "${WICK_PYTHON}" "${PROJECT_SOURCE_DIR}/packaging/wickctl_manpage.py"
            $<TARGET_FILE:wickctl> $<TARGET_FILE:wickctl_doc_tables> "${PROJECT_SOURCE_DIR}/README.md"
            "${PROJECT_BINARY_DIR}/wickctl.1"
    DEPENDS wickctl wickctl_doc_tables "${PROJECT_SOURCE_DIR}/packaging/wickctl_manpage.py"
            "${PROJECT_SOURCE_DIR}/README.md"
    COMMENT "Writing the manual page wickctl.1"
    VERBATIM)
endif()

set(wick_docs_outputs)
foreach(pair "wickctl.1.gz=${PROJECT_BINARY_DIR}/wickctl.1"
             "README.md.gz=${PROJECT_SOURCE_DIR}/README.md"
             "IMPORTERS.md.gz=${PROJECT_SOURCE_DIR}/IMPORTERS.md"
             "changelog.gz=${PROJECT_SOURCE_DIR}/packaging/changelog")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 input)
  add_custom_command(
    OUTPUT "${wick_docs_dir}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${wick_docs_dir}"
    COMMAND sh -c "\"$1\" -9n < \"$2\" > \"$3.tmp\" && mv \"$3.tmp\" \"$3\"" sh
            "${WICK_GZIP}" "${input}" "${wick_docs_dir}/${name}"
    DEPENDS "${input}"
    VERBATIM)
  list(APPEND wick_docs_outputs "${wick_docs_dir}/${name}")
endforeach()
add_custom_target(wickctl_docs ALL DEPENDS ${wick_docs_outputs})
