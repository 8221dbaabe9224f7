# What `cmake --install` puts where, and how `cpack` packs the two archives that scripts/release
# makes (the Debian package is built by dpkg-buildpackage from debian/, which installs with
# PIXPAGE_DEB):
#
#   a Linux build          bin/pixpage, the man page, and README and LICENSE under share/doc/;
#                          `cpack` writes pixpage-VERSION-linux-x86_64.tar.gz (or -arm64 ...);
#                          linked statically, its LICENSE holds the notices of the libraries in
#                          it, and its README how to link it again with a changed C library
#   with PIXPAGE_DEB=ON    bin/pixpage, the man page and README: Debian's tools add the
#                          copyright and the changelog, and compress what is to be compressed
#   a Windows build        pixpage.exe, README.txt and LICENSE.txt (with the notices of the
#                          libraries in it) at the top, the texts with CR LF line ends; `cpack`
#                          writes pixpage-VERSION-windows-x86_64.zip
#
# The version is project()'s; the man page's title line and the changelog's newest entry name it
# themselves, so that `man ./docs/pixpage.1` and dpkg read it where they stand, and the configure
# stops when either names another.

include(GNUInstallDirs)

# require_version_in(FILE REGEX): FILE's first line matching "^REGEX" must go on with
# " (VERSION)" or " VERSION" followed by a space or a quote.
function(require_version_in file regex)
  file(STRINGS ${CMAKE_SOURCE_DIR}/${file} line REGEX "^${regex}" LIMIT_COUNT 1)
  string(REPLACE "." "\\." version "${PROJECT_VERSION}")
  if(NOT line MATCHES "^${regex}\\(?${version}[) \"]")
    message(FATAL_ERROR "${file}: \"${line}\" must name version ${PROJECT_VERSION}, the one in "
                        "project()")
  endif()
endfunction()
require_version_in(debian/changelog "pixpage ")
require_version_in(docs/pixpage.1 "\\.TH PIXPAGE 1 [0-9-]+ \"pixpage ")

# A tool that holds the code of libraries (linked statically, or for Windows) carries their
# notices in its licence file, which the link map tells after every link (cmake/notices.cmake);
# a static Linux tool's README also says how to link it again with a changed C library.
if(WIN32)
  set(licence LICENSE.txt)
else()
  set(licence LICENSE)
endif()
if(WIN32 OR PIXPAGE_LINK_STATIC)
  set(readme)
  if(NOT WIN32)
    set(readme -DREADME=${CMAKE_SOURCE_DIR}/docs/README.installed
               -DRELINK=${CMAKE_SOURCE_DIR}/docs/relink.txt -DREADME_OUT=${CMAKE_BINARY_DIR}/README
               -DPROJECT_VERSION=${PROJECT_VERSION})
  endif()
  target_link_options(pixpage PRIVATE LINKER:-Map=$<TARGET_FILE:pixpage>.map)
  add_custom_command(TARGET pixpage POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DMAP=$<TARGET_FILE:pixpage>.map
                             -DOURS=${CMAKE_SOURCE_DIR}/LICENSE -DOUT=${CMAKE_BINARY_DIR}/${licence}
                             -DCRLF=$<BOOL:${WIN32}> ${readme}
                             -P ${CMAKE_CURRENT_LIST_DIR}/notices.cmake
                     VERBATIM)
  set(licence ${CMAKE_BINARY_DIR}/${licence})
endif()

if(WIN32)
  install(TARGETS pixpage RUNTIME DESTINATION .)
  # The README as a Windows user's editor expects it, written for a Windows user, with the
  # version of the folder the zip holds.
  file(READ ${CMAKE_SOURCE_DIR}/docs/README-windows.txt content)
  string(CONFIGURE "${content}" content @ONLY)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${content}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS docs/README-windows.txt)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${licence} DESTINATION .)
else()
  install(TARGETS pixpage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/pixpage.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The README of the installed tool, not the developers' one of the source tree.
  if(PIXPAGE_LINK_STATIC)
    install(FILES ${CMAKE_BINARY_DIR}/README DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    install(FILES docs/README.installed DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README)
  endif()
  if(NOT PIXPAGE_DEB)
    install(FILES ${licence} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endif()

# The archives need a name and a layout alone: the package's description, maintainer and
# licence are debian/'s.
set(CPACK_PACKAGE_NAME pixpage)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# The files in name order, wherever the archive is made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/archive_in_name_order.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pixpage-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ)
  # The processor as the system names it (x86_64); that of a cross build by its Debian name
  # (arm64, armhf), as the .deb of the same architecture is named.
  if(PIXPAGE_CROSS_ARCH)
    set(processor ${PIXPAGE_CROSS_ARCH})
  else()
    set(processor ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_PACKAGE_FILE_NAME pixpage-${PROJECT_VERSION}-linux-${processor})
endif()
include(CPack)
