# A Debian package of everything `cmake --install` puts in place:
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME zelta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zelta maintainers <zelta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet to Internet mail and news gateway, with an article selector")
set(CPACK_PACKAGE_DESCRIPTION "zelta exports FidoNet packets as mail and news through a mail program and \
imports mailboxes into FidoNet packets; vornik selects articles from a news server's lists.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps CPack would quietly make a package with no Depends.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/cpack-checks.cmake [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZELTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT ZELTA_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev (and file) to make the package")
  endif()
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian/cpack-checks.cmake)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dma | mail-transport-agent")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "uucp, crashmail")
# /etc/zelta/zelta.cfg is the user's to edit: an upgrade keeps the changes.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/zelta/zelta.cfg\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
