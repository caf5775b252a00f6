# Runs GENERATOR into OUT (with a preview to PREVIEW) and fails unless every
# file of NAMES there equals the one in EXPECTED.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${FONTCONFIG}
          ${GENERATOR} ${OUT} --preview ${PREVIEW}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "corvel-artgen failed: ${status}")
endif()
foreach(name IN LISTS NAMES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED}/${name} ${OUT}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs between two runs of the generator")
  endif()
endforeach()
