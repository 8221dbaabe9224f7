# Run by cpack once it has written an archive (CPACK_POST_BUILD_SCRIPTS, cmake/packaging.cmake):
# writes the archive again from the same staging folder with its entries in name order. cpack
# adds them in the order the file system lists them, which differs from one file system to
# another (ext4 by a hash seeded anew for each, tmpfs by age), so the same files would give
# other bytes elsewhere. The tar.gz keeps its folders, so that those it makes are 0755 whatever
# the umask of the one who unpacks; the zip holds the files alone, as cpack writes it. Times
# are clamped to SOURCE_DATE_EPOCH where it is set, as cpack clamps them.
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
foreach(archive ${CPACK_PACKAGE_FILES})
  file(REMOVE ${archive})
  if(archive MATCHES "\\.tar\\.gz$")
    set(times)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(times --mtime=@$ENV{SOURCE_DATE_EPOCH} --clamp-mtime)
    endif()
    execute_process(COMMAND tar --sort=name --format=gnu --numeric-owner ${times} -cf - ${top}
                    COMMAND gzip -9n
                    OUTPUT_FILE ${archive}
                    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
                    RESULTS_VARIABLE statuses)
  elseif(archive MATCHES "\\.zip$")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${CPACK_TOPLEVEL_DIRECTORY}
         ${CPACK_TEMPORARY_DIRECTORY}/*)
    list(SORT files)
    list(JOIN files "\n" listing)
    file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/files-in-name-order "${listing}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip
                            --files-from=files-in-name-order
                    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
                    RESULTS_VARIABLE statuses)
  else()
    message(FATAL_ERROR "${archive}: no archive format known for its name")
  endif()
  if(NOT statuses MATCHES "^0(;0)*$")
    message(FATAL_ERROR "${archive} could not be written again in name order")
  endif()
endforeach()
