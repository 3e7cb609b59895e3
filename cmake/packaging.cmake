# Installation layout and the Debian package.
include(GNUInstallDirs)

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tolvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
file(GLOB tolvane_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.yml)
install(FILES ${tolvane_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT runtime)

# Debian wants man pages gzipped, and reproducibly so (-n: no name, no time stamp).
# Only the package gets this copy: a plain install keeps the page readable as it is.
set(tolvane_man_gz ${PROJECT_BINARY_DIR}/man/tolvane.1.gz)
add_custom_command(OUTPUT ${tolvane_man_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/tolvane.1 ${PROJECT_BINARY_DIR}/man/tolvane.1
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/man/tolvane.1
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/tolvane.1
  COMMENT "Compressing the man page for the Debian package")
add_custom_target(tolvane_man_gz ALL DEPENDS ${tolvane_man_gz})
install(FILES ${tolvane_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT debian-manual EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "political compass generator with SVG output")
set(CPACK_PACKAGE_DESCRIPTION "tolvane reads a small YAML file with a canvas size, four axis labels
and named points, and writes the political compass they describe as an
SVG document to standard output.")
set(TOLVANE_PACKAGE_CONTACT "tolvane maintainers <tolvane@localhost>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${TOLVANE_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package takes the runtime files and the gzipped page, never the plain one.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};runtime;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian-manual;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the binary really links (libstdc++, libgcc, libc), via dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
