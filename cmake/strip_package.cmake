# Run by CPack before it packs: strips the staged program as Debian's dh_strip does, debug
# symbols and the .comment and .note sections included.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
