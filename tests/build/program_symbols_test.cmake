# Checks that a program holds none of the ways into the code that only the
# tests take (named ...ForTest by their convention): the link leaves out
# what the program never calls.
#   cmake -DNM=... -DPROGRAM=... -P program_symbols_test.cmake

execute_process(COMMAND ${NM} --demangle ${PROGRAM}
  RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed (${result}): ${err}")
endif()
string(REGEX MATCHALL "[^\n]*ForTest[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "${PROGRAM} holds what only the tests use:\n${lines}")
endif()
