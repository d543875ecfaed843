# Authenticode signing of the installer after it is linked, with osslsigncode.
# Off unless a certificate is given: either a PKCS#12 file, or a certificate
# (chain) file and its private key. A password for the key or the PKCS#12 file
# comes from a file or, at build time, from the environment variable
# ZANDOR_SIGN_PASSWORD; it never appears on a command line or in the build files.
set(ZANDOR_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the signing certificate and its key")
set(ZANDOR_SIGN_CERT "" CACHE FILEPATH "Signing certificate (chain), PEM or DER; with ZANDOR_SIGN_KEY")
set(ZANDOR_SIGN_KEY "" CACHE FILEPATH "Private key of ZANDOR_SIGN_CERT, PEM or DER")
set(ZANDOR_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File whose first line is the password of the key or the PKCS#12 file (else: $ENV{ZANDOR_SIGN_PASSWORD} at build time)")
set(ZANDOR_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server; empty: the signature carries no timestamp")

set(ZANDOR_SIGNING OFF)
if(ZANDOR_SIGN_PKCS12 OR ZANDOR_SIGN_CERT OR ZANDOR_SIGN_KEY)
  set(ZANDOR_SIGNING ON)
  if(ZANDOR_SIGN_PKCS12 AND (ZANDOR_SIGN_CERT OR ZANDOR_SIGN_KEY))
    message(FATAL_ERROR "signing: give either ZANDOR_SIGN_PKCS12 or ZANDOR_SIGN_CERT with ZANDOR_SIGN_KEY, not both")
  endif()
  if(NOT ZANDOR_SIGN_PKCS12 AND NOT (ZANDOR_SIGN_CERT AND ZANDOR_SIGN_KEY))
    message(FATAL_ERROR "signing: ZANDOR_SIGN_CERT and ZANDOR_SIGN_KEY go together")
  endif()
  foreach(variable ZANDOR_SIGN_PKCS12 ZANDOR_SIGN_CERT ZANDOR_SIGN_KEY ZANDOR_SIGN_PASSWORD_FILE)
    if(${variable} AND NOT EXISTS "${${variable}}")
      message(FATAL_ERROR "${variable}: no such file: ${${variable}}")
    endif()
  endforeach()
  find_program(ZANDOR_OSSLSIGNCODE osslsigncode REQUIRED)
endif()

# Signs the program of target in place after every link. A failed signing
# removes the program, so no later build takes an unsigned file for done.
function(zandor_sign_after_link target)
  if(NOT ZANDOR_SIGNING)
    return()
  endif()
  # Relinked, and so signed again, when the signing settings or files change.
  set(settings "${CMAKE_BINARY_DIR}/signing-settings.txt")
  file(CONFIGURE OUTPUT "${settings}" CONTENT
       "${ZANDOR_SIGN_PKCS12}\n${ZANDOR_SIGN_CERT}\n${ZANDOR_SIGN_KEY}\n${ZANDOR_SIGN_PASSWORD_FILE}\n${ZANDOR_SIGN_TIMESTAMP_URL}\n")
  set(inputs "${settings}")
  foreach(file IN ITEMS "${ZANDOR_SIGN_PKCS12}" "${ZANDOR_SIGN_CERT}" "${ZANDOR_SIGN_KEY}" "${ZANDOR_SIGN_PASSWORD_FILE}")
    if(file)
      list(APPEND inputs "${file}")
    endif()
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${inputs})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DOSSLSIGNCODE=${ZANDOR_OSSLSIGNCODE}
            -DPKCS12=${ZANDOR_SIGN_PKCS12} -DCERT=${ZANDOR_SIGN_CERT} -DKEY=${ZANDOR_SIGN_KEY}
            -DPASSWORD_FILE=${ZANDOR_SIGN_PASSWORD_FILE} -DTIMESTAMP_URL=${ZANDOR_SIGN_TIMESTAMP_URL}
            -P ${CMAKE_SOURCE_DIR}/cmake/sign_file.cmake
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
