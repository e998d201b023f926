# Installation of the program users run (`./dev install`, and the Debian
# package, cmake/wick_package.cmake):
#
#   <prefix>/lib/wickctl/wickctl              the program
#   <prefix>/lib/wickctl/wickctl-https.so     its modules, which it loads from
#   <prefix>/lib/wickctl/wickctl-engine.so    its own directory only
#   <prefix>/bin/wickctl                      -> ../lib/wickctl/wickctl
#   <prefix>/share/doc/wickctl/README.md.gz, IMPORTERS.md.gz, changelog.gz,
#                                              copyright
#   <prefix>/share/man/man1/wickctl.1.gz       the manual page
#   <prefix>/share/lintian/overrides/wickctl   why the package differs from
#                                              Debian's conventions (the
#                                              package only)
#
# Everything but the overrides is the component "program", which `./dev
# install` installs; the package (CPack) holds every component. The
# overrides speak to lintian of the package, and mean nothing in a PREFIX.
#
# The compressed documents and the manual page are made at build time
# (cmake/wick_docs.cmake).
#
# The program finds its directory through /proc/self/exe, which names the
# program file itself and not the link it was started through, so the
# modules are looked for in lib/wickctl/ and nowhere else. The link is
# relative: an installed tree works wherever it is put (a staging
# directory, a scratch root unpacked from the package).

install(TARGETS wickctl RUNTIME DESTINATION lib/wickctl COMPONENT program)
# Loaded with dlopen, never run: no execute bit, as for any shared library.
install(TARGETS wickctl-https wickctl-engine LIBRARY DESTINATION lib/wickctl COMPONENT program
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The link is made in the build tree and installed as it is: installing a
# symbolic link copies the link, not what it points to.
set(wick_link_dir "${PROJECT_BINARY_DIR}/install-bin")
file(MAKE_DIRECTORY "${wick_link_dir}")
file(CREATE_LINK ../lib/wickctl/wickctl "${wick_link_dir}/wickctl" SYMBOLIC)
install(FILES "${wick_link_dir}/wickctl" DESTINATION bin COMPONENT program)

include(cmake/wick_docs.cmake)
install(FILES "${wick_docs_dir}/README.md.gz" "${wick_docs_dir}/IMPORTERS.md.gz" "${wick_docs_dir}/changelog.gz"
              "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION share/doc/wickctl COMPONENT program)
install(FILES "${wick_docs_dir}/wickctl.1.gz" DESTINATION share/man/man1 COMPONENT program)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/lintian-overrides" DESTINATION share/lintian/overrides
        RENAME wickctl COMPONENT package)
