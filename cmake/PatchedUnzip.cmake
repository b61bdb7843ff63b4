# minizip's unzip.c as the builds compile it: a copy in the build folder with
# one mend. When inflateInit2 fails in unzOpenCurrentFile3 (memory running
# out), minizip 1.1 frees its read state but not the 16 KB read buffer in it;
# the copy frees the buffer too. The fetched sources stay as they are.
#   velaro_patched_unzip(<minizip source folder> <variable for the copy's path>)
function(velaro_patched_unzip source_dir out_var)
  set(original ${source_dir}/unzip.c)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${original})
  file(READ ${original} text)
  set(leaking "      if (err == Z_OK)\n        pfile_in_zip_read_info->stream_initialised=Z_DEFLATED;\n      else\n      {\n        TRYFREE(pfile_in_zip_read_info);\n")
  set(mended "      if (err == Z_OK)\n        pfile_in_zip_read_info->stream_initialised=Z_DEFLATED;\n      else\n      {\n        TRYFREE(pfile_in_zip_read_info->read_buffer);\n        TRYFREE(pfile_in_zip_read_info);\n")
  string(FIND "${text}" "${leaking}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "unzip.c in ${source_dir} does not have the expected inflateInit2 failure branch; "
                        "see cmake/PatchedUnzip.cmake")
  endif()
  string(REPLACE "${leaking}" "${mended}" text "${text}")
  set(copy ${CMAKE_BINARY_DIR}/patched/minizip/unzip.c)
  # Written only when it changes, so a new configure does not rebuild it.
  file(WRITE ${copy}.new "${text}")
  configure_file(${copy}.new ${copy} COPYONLY)
  set(${out_var} ${copy} PARENT_SCOPE)
endfunction()
