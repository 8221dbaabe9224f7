# What `cmake --install` puts where, and how `cpack` packs it into the three releases that
# scripts/release makes:
#
#   a Linux build          bin/pixpage, the man page, README.md and LICENSE under share/;
#                          `cpack` writes pixpage-VERSION-linux-x86_64.tar.gz
#   with PIXPAGE_DEB=ON    the same laid out as Debian wants it (the man page compressed, the
#                          licence as copyright, the changelog); `cpack` writes the .deb
#   a Windows build        pixpage.exe, README.txt and LICENSE.txt at the top, the texts with
#                          CR LF line ends; `cpack` writes pixpage-VERSION-windows-x86_64.zip
#
# The man page and the changelog are made in the build folder: the version in the page's title
# line comes from project(), and the changelog's newest entry must name that version.

option(PIXPAGE_DEB "Install as the Debian package lays it out, and make cpack write the .deb" OFF)

include(GNUInstallDirs)

set(PIXPAGE_AUTHORS "The pixpage authors")
set(PIXPAGE_CONTACT "${PIXPAGE_AUTHORS} <authors@pixpage.example.org>")
set(PIXPAGE_SUMMARY "make an HTML gallery page from a list of GIF files")

configure_file(docs/pixpage.1 pixpage.1 @ONLY)
configure_file(docs/changelog changelog COPYONLY)

file(STRINGS docs/changelog PIXPAGE_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT PIXPAGE_CHANGELOG_HEAD MATCHES "^pixpage \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog begins with \"${PIXPAGE_CHANGELOG_HEAD}\": its newest "
                      "entry must be that of version ${PROJECT_VERSION}, the one in project()")
endif()

# gzip_in_build(NAME): NAME.gz beside NAME in the build folder, made whenever NAME changes,
# compressed as Debian asks (best compression, no name or time stamp inside).
function(gzip_in_build name)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND gzip -9nkf ${name}
    DEPENDS ${CMAKE_BINARY_DIR}/${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
  add_custom_target(${name}_gz ALL DEPENDS ${CMAKE_BINARY_DIR}/${name}.gz)
endfunction()

if(WIN32)
  install(TARGETS pixpage RUNTIME DESTINATION .)
  # The texts as a Windows user's editor expects them; the README is the one written for
  # a Windows user, with the version of the folder the zip holds.
  foreach(text docs/README-windows.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" text ${text})
    list(GET text 0 from)
    list(GET text 1 to)
    file(READ ${CMAKE_SOURCE_DIR}/${from} content)
    string(CONFIGURE "${content}" content @ONLY)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_BINARY_DIR}/${to} "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
    install(FILES ${CMAKE_BINARY_DIR}/${to} DESTINATION .)
  endforeach()
elseif(PIXPAGE_DEB)
  install(TARGETS pixpage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  gzip_in_build(pixpage.1)
  gzip_in_build(changelog)
  install(FILES ${CMAKE_BINARY_DIR}/pixpage.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
else()
  install(TARGETS pixpage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/pixpage.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pixpage)
set(CPACK_PACKAGE_VENDOR "${PIXPAGE_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${PIXPAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PIXPAGE_SUMMARY}")
# In lines of at most 80 characters, as Debian's control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Run in a directory, pixpage reads the list file giffar.txt there and writes\n"
       "the page mygifs.htm beside it: for every name an inline image, a line break\n"
       "and a link to the file, and a footer with the date. It takes no arguments\n"
       "and has no settings, and tells the outcome in one console line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://pixpage.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pixpage-${PROJECT_VERSION}-windows-x86_64)
elseif(PIXPAGE_DEB)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION web)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME pixpage-${PROJECT_VERSION}-linux-x86_64)
endif()
include(CPack)
