# Writes the licence file of a statically linked pixpage: the project's own licence, then the
# notice and licence text of every library that the link took code from, as the link map tells
# (the linker's -Map). Run after the link, as a script:
#   cmake -DMAP=pixpage.map -DOURS=LICENSE -DOUT=LICENSE.full [-DCRLF=ON]
#         [-DREADME=README.installed -DRELINK=docs/relink.txt -DREADME_OUT=README]
#         -P cmake/notices.cmake
# With README, also the README of a binary that holds the GNU C Library: README and then RELINK,
# which says how to rebuild and relink it, with @GLIBC_PACKAGE@, @GLIBC_SOURCE@ and
# @GLIBC_VERSION@ standing for the Debian package of the library, its source package and its
# version.
#
# The notices are those of the Debian packages that installed each library (dpkg -S), in their
# copyright files, followed by the whole text of every licence of /usr/share/common-licenses
# that those files name. The first lines of the section after ours list the libraries, their
# packages and versions; scripts/release checks every packed licence file against them.
foreach(variable MAP OURS OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "notices.cmake needs -D${variable}=...")
  endif()
endforeach()

# The inputs of the link that brought code: the archives that gave members, and the objects
# loaded whole by their full path, which are not the project's own (the C library's and the
# compiler's start files).
file(STRINGS ${MAP} lines)
set(inputs)
set(in_members OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^Archive member included")
    set(in_members ON)
  elseif(line MATCHES "^(Discarded input sections|Allocating common symbols|Memory Configuration)")
    set(in_members OFF)
  elseif(in_members AND line MATCHES "^(/[^(]+)\\(")
    list(APPEND inputs ${CMAKE_MATCH_1})
  elseif(line MATCHES "^LOAD (/.*\\.o)$")
    list(APPEND inputs ${CMAKE_MATCH_1})
  endif()
endforeach()
# The objects of a link-time optimised link are the project's own code, in temporary files.
list(FILTER inputs EXCLUDE REGEX "\\.ltrans[0-9]*\\.ltrans\\.o$")

# Each input's package; those of one package share its notice.
set(packages)
set(unknown)
foreach(input IN LISTS inputs)
  file(REAL_PATH ${input} path)
  if(DEFINED package_of_${path})
    continue()
  endif()
  execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND owner MATCHES "^([^ ,]+): ")
    set(package ${CMAKE_MATCH_1})
    set(package_of_${path} ${package})
    list(APPEND packages ${package})
    list(APPEND files_of_${package} ${path})
  else()
    set(package_of_${path} "")
    list(APPEND unknown ${path})
  endif()
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
if(unknown)
  message(WARNING "No package's notice found for ${unknown}: the licence file lacks it")
endif()

if(CRLF)
  set(nl "\r\n")
else()
  set(nl "\n")
endif()
# add(TEXT): TEXT to the file, its lines ended as the file's are.
set(content "")
function(add text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "${nl}" text "${text}")
  set(content "${content}${text}" PARENT_SCOPE)
endfunction()
set(rule "========================================================================")

file(READ ${OURS} ours)
add("${ours}")
add("\n${rule}\nThe pixpage program also holds code of these libraries, each under its own licence\n")
add("below: the Debian package that installed it, its version, and the files it gave.\n\n")
# Packages whose copyright files are one file (those of one compiler) share its notice.
set(notices)
foreach(package IN LISTS packages)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(SORT files_of_${package})
  string(REPLACE ";" ", " files "${files_of_${package}}")
  add("  ${package} ${version}: ${files}\n")
  string(REGEX REPLACE ":.*" "" name ${package})
  file(REAL_PATH /usr/share/doc/${name}/copyright notice)
  list(APPEND notices ${notice})
  list(APPEND packages_of_${notice} "${package} ${version}")
endforeach()
list(REMOVE_DUPLICATES notices)
set(licences)
foreach(notice IN LISTS notices)
  string(REPLACE ";" ", " names "${packages_of_${notice}}")
  file(READ ${notice} text)
  add("\n${rule}\nNotice of ${names} (${notice}):\n\n")
  add("${text}")
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+.-]*[A-Za-z0-9+]" named "${text}")
  foreach(licence IN LISTS named)
    if(EXISTS ${licence})
      file(REAL_PATH ${licence} licence)
      list(APPEND licences ${licence})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES licences)
list(SORT licences)
foreach(licence IN LISTS licences)
  file(READ ${licence} text)
  add("\n${rule}\nThe licence that those notices name as ${licence}:\n\n")
  add("${text}")
endforeach()
file(WRITE ${OUT} "${content}")

if(DEFINED README)
  set(GLIBC_PACKAGE)
  foreach(package IN LISTS packages)
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(source MATCHES "^glibc (.+)$")
      set(GLIBC_PACKAGE ${package})
      set(GLIBC_SOURCE glibc)
      set(GLIBC_VERSION ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(READ ${README} readme)
  if(GLIBC_PACKAGE)
    file(READ ${RELINK} relink)
    string(CONFIGURE "${relink}" relink @ONLY)
    string(APPEND readme "\n${relink}")
  endif()
  file(WRITE ${README_OUT} "${readme}")
endif()
