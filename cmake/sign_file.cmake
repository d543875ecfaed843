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
elseif(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # A reproducible build: the signature's time is SOURCE_DATE_EPOCH, not the
  # clock, so with an RSA key (whose signatures are deterministic) two builds
  # of one commit are the same bytes, signed too. A timestamp server vouches
  # for the real time and answers differently each time: not with one.
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    file(REMOVE "${FILE}")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH '$ENV{SOURCE_DATE_EPOCH}' is not a number of seconds; ${FILE} was removed")
  endif()
  list(APPEND args -time "$ENV{SOURCE_DATE_EPOCH}")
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
