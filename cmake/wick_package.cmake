# The Debian package of what cmake/wick_install.cmake installs, made by
# CPack from the optimised build (`./dev package`):
# wickctl_<version>_<arch>.deb with the files under /usr, its dependencies
# read by dpkg-shlibdeps from the program and its modules (libcurl,
# SpiderMonkey and what they bring; cmake/wick_deb_depends.cmake), and no
# maintainer scripts.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wickctl)
# A pre-release such as 1.0.0-rc.6 becomes 1.0.0~rc.6: Debian would read the
# hyphen as the start of a package revision, and "~" sorts the pre-release
# before the release.
string(REPLACE "-" "~" CPACK_PACKAGE_VERSION "${WICKCTL_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/wick_deb_depends.cmake")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_CONTACT "wickctl developers <wickctl@glimmerwick.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "command-line client of the Glimmerwick control plane
wickctl manages the configuration of telemetry agents (Telegraf, Vector,
Logstash, Elastic Agent and glimmerwick-agent) across fleets of hosts
through a Glimmerwick server: it pulls, checks, diffs and submits the spec
tree, drives rollouts, enrolls agents on the host it runs on, imports
existing agent configurations and reads SNMP MIBs.")
include(CPack)
