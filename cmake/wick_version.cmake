# The version is the one `--version` prints, kept in one place.
set(wick_version_header "${PROJECT_SOURCE_DIR}/src/core/client_version.h")
file(STRINGS "${wick_version_header}" wick_version_line REGEX "kClientVersion = \"[^\"]*\"")
if(NOT wick_version_line MATCHES "kClientVersion = \"([^\"]+)\"")
  message(FATAL_ERROR "no kClientVersion in ${wick_version_header}: the package needs the program's version")
endif()
set(WICKCTL_VERSION "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wick_version_header}")
