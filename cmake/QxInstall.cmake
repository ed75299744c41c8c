# Installation under the FHS layout and the Debian package (docs/building.md, "Installing"):
#
#   bin/qxhost                                      RUNPATH $ORIGIN/../lib/<triplet>/qxhost
#   lib/<triplet>/qxhost/lib{kotessel,corvid,vemo,qxservices}.so RUNPATH $ORIGIN
#   lib/<triplet>/qxhost/plugins/qxbillnewtbproject/{libqxbillnewtbproject.so,plugin.xml}
#                                                   RUNPATH $ORIGIN/../..
#   share/qxhost/product/                           the default installation (--home)
#   share/applications/qxhost.desktop, share/icons/hicolor/scalable/apps/qxhost.svg
#   share/man/man1/qxhost.1.gz                      the manual page
#   share/bash-completion/completions/qxhost, share/zsh/vendor-completions/_qxhost
#   share/doc/qxhost/                               README.md (for package users), copyright,
#                                                   changelog.gz, docs/, examples/
#
# <triplet> is the multiarch folder (x86_64-linux-gnu) where the compiler names one, as
# Debian places a package's private libraries; lib/qxhost elsewhere. The installed qxhost
# finds its installation and its plug-ins from its own place (QX_INSTALLED_* below), so it
# runs from any prefix without options.

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QX_INSTALL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/qxhost)
else()
  set(QX_INSTALL_PRIVATE_LIBDIR lib/qxhost)
endif()
set(QX_INSTALL_DATADIR share/qxhost)
set(QX_INSTALL_DOCDIR share/doc/qxhost)

# Relative to the program's folder.
target_compile_definitions(corvid PRIVATE QX_INSTALLED_PRODUCT_DIR="../${QX_INSTALL_DATADIR}/product")
target_compile_definitions(qxhost PRIVATE QX_INSTALLED_PLUGIN_DIR="../${QX_INSTALL_PRIVATE_LIBDIR}/plugins"
                                          QX_INSTALLED_DOC_DIR="../${QX_INSTALL_DOCDIR}")

set_target_properties(qxhost PROPERTIES INSTALL_RPATH "$ORIGIN/../${QX_INSTALL_PRIVATE_LIBDIR}")
set_target_properties(kotessel corvid vemo qxservices PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(qxbillnewtbproject PROPERTIES INSTALL_RPATH "$ORIGIN/../..")

install(TARGETS qxhost RUNTIME DESTINATION bin)
install(TARGETS kotessel corvid vemo qxservices LIBRARY DESTINATION ${QX_INSTALL_PRIVATE_LIBDIR})
install(TARGETS qxbillnewtbproject LIBRARY DESTINATION ${QX_INSTALL_PRIVATE_LIBDIR}/plugins/qxbillnewtbproject)
install(FILES module/plugin.xml DESTINATION ${QX_INSTALL_PRIVATE_LIBDIR}/plugins/qxbillnewtbproject)
install(DIRECTORY product/ DESTINATION ${QX_INSTALL_DATADIR}/product)
install(FILES app/desktop/qxhost.desktop DESTINATION share/applications)
install(FILES app/desktop/qxhost.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES app/package/README.md app/package/copyright DESTINATION ${QX_INSTALL_DOCDIR})
# A native package's changelog, compressed as Debian's tools compress it (best, no time stamp).
set(QX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
  OUTPUT ${QX_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND sh -c "gzip -9n -c '${CMAKE_SOURCE_DIR}/app/package/changelog' > '${QX_CHANGELOG_GZ}'"
  DEPENDS ${CMAKE_SOURCE_DIR}/app/package/changelog
  VERBATIM)
add_custom_target(qxhost_changelog ALL DEPENDS ${QX_CHANGELOG_GZ})
install(FILES ${QX_CHANGELOG_GZ} DESTINATION ${QX_INSTALL_DOCDIR})
if(QX_BUILD_DOCS)
  install(FILES ${QX_DOCS_DIR}/qxhost.1.gz DESTINATION share/man/man1)
  install(FILES ${QX_DOCS_DIR}/qxhost.bash DESTINATION share/bash-completion/completions RENAME qxhost)
  # Debian's zsh reads vendor-completions; other distributions read site-functions.
  set(QX_ZSH_COMPLETION_DIR share/zsh/vendor-completions CACHE STRING "Where the zsh completion is installed, below the prefix")
  install(FILES ${QX_DOCS_DIR}/_qxhost DESTINATION ${QX_ZSH_COMPLETION_DIR})
endif()
install(DIRECTORY docs/ DESTINATION ${QX_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${QX_INSTALL_DOCDIR}/examples)

# cpack -G DEB: one package, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qxhost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qxhost maintainers <qxhost@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "new bill-of-quantities projects for power construction, with the host qxhost")
# CPack puts the summary first and indents each line of this text; lines stay under 80
# columns.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The new-project module of a bill-of-quantities pricing program for\n"
  "electric-power construction (lines, substations, generation), with its\n"
  "desktop host qxhost: the new-project dialog and its wizards, creation from\n"
  "templates and from an existing bill of quantities, user templates, and a\n"
  "command line for scripts. Its messages and windows are in Chinese.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries of lib/qxhost are found where they were built.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Chinese text needs a CJK font in the windows.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
