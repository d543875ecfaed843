# The versions must agree: the package's zandor.exe no older than the
# installer's own version (ZANDOR_VERSION), or every run of the installer
# finds the installed client older and installs it again, hidden, for ever.
# A build step of zandor_setup, before the package is attached and signed
# (its stamp is a source of the program); ZANDOR_ALLOW_OLDER_CLIENT turns it
# off, for tests that build installers of other versions on purpose.
#
# Included by res/CMakeLists.txt, which calls zandor_client_version_step; run
# with cmake -P (MKPAYLOAD, PACKAGE, VERSION, STAMP, PROGRAM) as the step
# itself; a refusal removes PROGRAM, the installer of an earlier build.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${MKPAYLOAD}" --client-version "${VERSION}" "${PACKAGE}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # An installer of an earlier build is no installer of these settings.
    file(REMOVE "${STAMP}" "${PROGRAM}")
    message(FATAL_ERROR "${PACKAGE}: refused (said above): nothing was attached or signed. An older client "
                        "than ZANDOR_VERSION ${VERSION}, or none, is built all the same with "
                        "-DZANDOR_ALLOW_OLDER_CLIENT=ON (for tests).")
  endif()
  file(TOUCH "${STAMP}")
  return()
endif()

# Sets ${out} to the stamp file to list among the program's sources (empty
# when the check is off).
function(zandor_client_version_step package out)
  if(ZANDOR_ALLOW_OLDER_CLIENT)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/client_version.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMKPAYLOAD=${ZANDOR_HOST_MKPAYLOAD} -DPACKAGE=${package}
            -DVERSION=${ZANDOR_VERSION_TEXT} -DSTAMP=${stamp} -DPROGRAM=$<TARGET_FILE:zandor_setup> -P ${CMAKE_SOURCE_DIR}/cmake/client_version.cmake
    DEPENDS ${package} ${ZANDOR_HOST_MKPAYLOAD_TARGET} ${CMAKE_SOURCE_DIR}/cmake/client_version.cmake
    COMMENT "Checking the package's zandor.exe against ZANDOR_VERSION ${ZANDOR_VERSION_TEXT}"
    VERBATIM)
  set(${out} ${stamp} PARENT_SCOPE)
endfunction()
