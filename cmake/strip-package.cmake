# Run by cpack on the staged package tree: strips the binary the way Debian's own
# packages are stripped, dropping the compiler's .comment and .note sections too.
set(binary ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TOLVANE_BINARY})
execute_process(COMMAND ${CPACK_TOLVANE_STRIP} --remove-section=.comment --remove-section=.note ${binary}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "stripping ${binary} failed: ${status}")
endif()
