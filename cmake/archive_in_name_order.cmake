# Run by cpack once it has written an archive (CPACK_POST_BUILD_SCRIPTS, cmake/packaging.cmake):
# writes the archive again from the same staging folder with its files in name order. cpack
# adds them in the order the file system lists them, which differs from one file system to
# another (ext4 by a hash seeded anew for each, tmpfs by age), so the same files would give
# other bytes elsewhere. The archive holds the files alone: the folders that lead to them are
# made as the one who unpacks makes folders.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${CPACK_TOPLEVEL_DIRECTORY}
     ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
list(JOIN files "\n" listing)
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/files-in-name-order "${listing}\n")
foreach(archive ${CPACK_PACKAGE_FILES})
  if(archive MATCHES "\\.zip$")
    set(create cf ${archive} --format=zip)
  elseif(archive MATCHES "\\.tar\\.gz$")
    set(create czf ${archive} --format=paxr)
  else()
    message(FATAL_ERROR "${archive}: no archive format known for its name")
  endif()
  file(REMOVE ${archive})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${create} --files-from=files-in-name-order
                  WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${archive} could not be written again in name order")
  endif()
endforeach()
