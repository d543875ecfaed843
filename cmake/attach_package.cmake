# Appends PACKAGE to the linked program FILE with MKPAYLOAD --attach (run with
# cmake -P after the link). A failure removes the program, so no later build
# takes an installer without its package for done.
execute_process(COMMAND "${MKPAYLOAD}" --attach "${PACKAGE}" "${FILE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "appending ${PACKAGE} to ${FILE} failed (${result}); the program was removed")
endif()
