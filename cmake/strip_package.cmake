# Run by CPack on the staged tree, after its own strip: the notes the
# compilers leave in .comment are of no use in a shipped binary either.
file(GLOB_RECURSE staged_programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program ${staged_programs})
  execute_process(COMMAND "${CPACK_STRIP_COMMAND}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()
