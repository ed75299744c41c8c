# Installation under the FHS layout and the Debian package (docs/building.md, "Installing"):
#
#   bin/qxhost                                      RUNPATH $ORIGIN/../lib/qxhost
#   lib/qxhost/lib{kotessel,corvid,vemo,qxservices}.so           RUNPATH $ORIGIN
#   lib/qxhost/plugins/qxbillnewtbproject/{libqxbillnewtbproject.so,plugin.xml}
#                                                   RUNPATH $ORIGIN/../..
#   share/qxhost/product/                           the default installation (--home)
#   share/applications/qxhost.desktop, share/icons/hicolor/scalable/apps/qxhost.svg
#   share/doc/qxhost/                               README.md, docs/, examples/
#
# The installed qxhost finds its installation and its plug-ins from its own place
# (QX_INSTALLED_* below), so it runs from any prefix without options.

set(QX_INSTALL_PRIVATE_LIBDIR lib/qxhost)
set(QX_INSTALL_DATADIR share/qxhost)
set(QX_INSTALL_DOCDIR share/doc/qxhost)

# Relative to the program's folder.
target_compile_definitions(corvid PRIVATE QX_INSTALLED_PRODUCT_DIR="../${QX_INSTALL_DATADIR}/product")
target_compile_definitions(qxhost PRIVATE QX_INSTALLED_PLUGIN_DIR="../${QX_INSTALL_PRIVATE_LIBDIR}/plugins")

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
install(FILES README.md DESTINATION ${QX_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${QX_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${QX_INSTALL_DOCDIR}/examples)

# cpack -G DEB: one package, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qxhost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qxhost maintainers <qxhost@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "new bill-of-quantities projects for power construction, with the host qxhost")
# CPack puts the summary first and indents each line of this text.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The new-project module of a bill-of-quantities pricing program for electric-power\n"
  "construction (lines, substations), with its desktop host qxhost: the new-project\n"
  "dialog and wizards, creation from templates and from an existing bill of quantities,\n"
  "user templates, and a command line for scripts.")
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
