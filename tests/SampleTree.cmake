# The fixture SampleTree: writes the tests' sample tree into an empty FOLDER
# with the sample data tool TOOL.
#   cmake -DTOOL=<make_sample_data> -DFOLDER=<folder> -P SampleTree.cmake
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${TOOL} --tree ${FOLDER} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} could not write the sample tree into ${FOLDER} (${result})")
endif()
