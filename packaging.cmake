# A Debian package of everything `cmake --install` puts in place:
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#     -DZELTA_DEB_BUILDFLAGS=ON -DZELTA_MAINTAINER="Name <address>"
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(ZELTA_MAINTAINER "zelta maintainers <maintainers@zelta.example.org>"
    CACHE STRING "The package's maintainer: name <mail address>")
set(ZELTA_DEB_RELEASE 1)

# The changelog's first entry names the version being packaged.
set(changelog ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^zelta \\(${PROJECT_VERSION}-${ZELTA_DEB_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${changelog_top}', "
                      "not with zelta (${PROJECT_VERSION}-${ZELTA_DEB_RELEASE})")
endif()
set(debian ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(${changelog} ${debian}/changelog.Debian @ONLY)
configure_file(packaging/copyright ${debian}/copyright @ONLY)
add_custom_command(OUTPUT ${debian}/changelog.Debian.gz
  COMMAND gzip -9n -c ${debian}/changelog.Debian > ${debian}/changelog.Debian.gz
  DEPENDS ${debian}/changelog.Debian VERBATIM)
add_custom_target(deb_changelog ALL DEPENDS ${debian}/changelog.Debian.gz)
install(FILES ${debian}/changelog.Debian.gz ${debian}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zelta)

set(CPACK_PACKAGE_NAME zelta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZELTA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZELTA_DEB_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet to Internet mail and news gateway, with an article selector")
set(CPACK_PACKAGE_DESCRIPTION "zelta exports FidoNet packets as mail and news through a mail
program and imports mailboxes into FidoNet packets; vornik selects articles
from a news server's lists. The gateway runs as the user ftn from a systemd
timer (zelta.timer, not enabled).")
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
# adduser for the user ftn in postinst; the libraries come from dpkg-shlibdeps,
# whose floor for libcurl is older than the SMTP options the export sets
# (CURLOPT_PROTOCOLS_STR is of 7.85).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dma | mail-transport-agent")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "uucp, crashmail")
# /etc/zelta/zelta.cfg is the user's to edit: an upgrade keeps the changes.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/zelta/zelta.cfg\n")
# The user ftn and its folders (postinst), taken away again on purge.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst ${CMAKE_CURRENT_SOURCE_DIR}/packaging/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
