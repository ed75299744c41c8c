# Runs COMMAND --check INPUT; passes when it exits 1 and its error output contains EXPECT.
execute_process(COMMAND ${COMMAND} --check ${INPUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1; output: ${err}")
endif()
string(FIND "${err}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks '${EXPECT}': ${err}")
endif()
