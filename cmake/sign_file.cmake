# Signs FILE in place with osslsigncode (run with cmake -P; see signing.cmake).
# The password, when there is one, reaches osslsigncode through a file or its
# standard input, never through its command line.
set(args sign -h sha256 -n "Zandor Setup")
if(PKCS12)
  list(APPEND args -pkcs12 "${PKCS12}")
else()
  list(APPEND args -certs "${CERT}" -key "${KEY}")
endif()
if(TIMESTAMP_URL)
  list(APPEND args -ts "${TIMESTAMP_URL}")
endif()
set(signed "${FILE}.signed")
file(REMOVE "${signed}")

if(PASSWORD_FILE)
  execute_process(COMMAND "${OSSLSIGNCODE}" ${args} -readpass "${PASSWORD_FILE}" -in "${FILE}" -out "${signed}"
                  RESULT_VARIABLE result)
elseif(DEFINED ENV{ZANDOR_SIGN_PASSWORD})
  # printf is bash's own: the password is no process's argument.
  execute_process(COMMAND bash -c "printf '%s' \"$ZANDOR_SIGN_PASSWORD\" | \"$0\" \"$@\""
                          "${OSSLSIGNCODE}" ${args} -readpass - -in "${FILE}" -out "${signed}"
                  RESULT_VARIABLE result)
else()
  execute_process(COMMAND "${OSSLSIGNCODE}" ${args} -in "${FILE}" -out "${signed}" RESULT_VARIABLE result)
endif()

if(NOT result EQUAL 0 OR NOT EXISTS "${signed}")
  file(REMOVE "${FILE}" "${signed}")
  message(FATAL_ERROR "signing ${FILE} failed (${result}); the unsigned file was removed")
endif()
file(RENAME "${signed}" "${FILE}")
