# Checks the build-time settings when configuring, so a publisher meets a clear
# error at once rather than a broken installer.

function(zandor_split_version text prefix)
  if(NOT text MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "version '${text}' is not of the form a.b.c.d")
  endif()
  foreach(i 1 2 3 4)
    if(CMAKE_MATCH_${i} GREATER 65535)
      message(FATAL_ERROR "version '${text}': every field must be at most 65535")
    endif()
  endforeach()
  set(${prefix}_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}" PARENT_SCOPE)
  # Without leading zeros, as the installer itself writes version texts.
  math(EXPR a "${CMAKE_MATCH_1}")
  math(EXPR b "${CMAKE_MATCH_2}")
  math(EXPR c "${CMAKE_MATCH_3}")
  math(EXPR d "${CMAKE_MATCH_4}")
  set(${prefix}_TEXT "${a}.${b}.${c}.${d}" PARENT_SCOPE)
endfunction()

zandor_split_version("${ZANDOR_VERSION}" ZANDOR_VERSION)
# The demo client follows the installer's version unless set: a changed
# ZANDOR_VERSION changes it too.
if(ZANDOR_DEMO_CLIENT_VERSION STREQUAL "")
  zandor_split_version("${ZANDOR_VERSION}" ZANDOR_DEMO_CLIENT_VERSION)
else()
  zandor_split_version("${ZANDOR_DEMO_CLIENT_VERSION}" ZANDOR_DEMO_CLIENT_VERSION)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/setup_config_check.cmake)
zandor_check_setup_config("${ZANDOR_SETUP_CONFIG}")

if(ZANDOR_PAYLOAD AND NOT EXISTS "${ZANDOR_PAYLOAD}")
  message(FATAL_ERROR "ZANDOR_PAYLOAD: no such file: ${ZANDOR_PAYLOAD}")
endif()

if(NOT ZANDOR_REPORT_HOST MATCHES "^[A-Za-z0-9.:_-]+$")
  message(FATAL_ERROR "ZANDOR_REPORT_HOST '${ZANDOR_REPORT_HOST}' is not a host name or address")
endif()
