# Installation layout and the Debian package.
include(GNUInstallDirs)

set(TOLVANE_MAINTAINER "The tolvane developers <tolvane@example.org>" CACHE STRING
  "Maintainer field of the Debian package, and the signer of its changelog")
set(TOLVANE_HOMEPAGE "https://tolvane.example.org/" CACHE STRING
  "Homepage field of the Debian package, and the source named in its copyright file")
# The Debian revision of the package: it is VERSION-1, the first packaging of VERSION.
set(tolvane_debian_revision 1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)

# Debian wants its doc files and man pages gzipped, and reproducibly so (-n: no name,
# no time stamp); these copies go into the package only.
set(tolvane_gzipped)
function(tolvane_gzip source name)
  set(output ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gzipped
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/gzipped/${name}
    COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/gzipped/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name} for the Debian package")
  set(tolvane_gzipped ${tolvane_gzipped} ${output} PARENT_SCOPE)
endfunction()
tolvane_gzip(${PROJECT_SOURCE_DIR}/docs/tolvane.1 tolvane.1)
tolvane_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG changelog)
tolvane_gzip(${tolvane_changelog_debian} changelog.Debian)
add_custom_target(tolvane_gzipped ALL DEPENDS ${tolvane_gzipped})

# Three components: runtime goes everywhere; plain-docs only into a plain install,
# debian-docs only into the package.
install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
file(GLOB tolvane_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.yml)
install(FILES ${tolvane_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT runtime)
# The configuration schema, for editors to check a file against as it is typed.
install(FILES ${PROJECT_SOURCE_DIR}/schema/tolvane.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane
  COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tolvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plain-docs)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain-docs)
install(FILES ${PROJECT_BINARY_DIR}/gzipped/tolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT debian-docs EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/gzipped/changelog.gz ${PROJECT_BINARY_DIR}/gzipped/changelog.Debian.gz
  ${tolvane_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian-docs EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME tolvane COMPONENT debian-docs EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "political compass generator with SVG output")
set(CPACK_PACKAGE_DESCRIPTION "tolvane reads a small YAML file with a canvas size, four axis labels
and named points, and writes the political compass they describe as an
SVG document to standard output.")
set(CPACK_PACKAGE_CONTACT ${TOLVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOLVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${tolvane_debian_revision})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};runtime;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian-docs;/")
# Stripped as Debian strips its own binaries, the compiler's notes included.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip-package.cmake)
set(CPACK_TOLVANE_STRIP ${CMAKE_STRIP})
set(CPACK_TOLVANE_BINARY ${CMAKE_INSTALL_BINDIR}/tolvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the binary really links (libstdc++, libgcc, libc), via dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
