# The settings text must fit what the installer reads: at most 1023 bytes.
# Checked at configure time (settings.cmake) and again whenever the settings
# resource is built (res/CMakeLists.txt runs this file with cmake -P, FILE and
# STAMP set), so a file that grew after configuring fails the build.
function(zandor_check_setup_config file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "ZANDOR_SETUP_CONFIG: no such file: ${file}")
  endif()
  file(SIZE "${file}" size)
  if(size GREATER 1023)
    message(FATAL_ERROR "ZANDOR_SETUP_CONFIG: ${file} has ${size} bytes; the installer reads at most 1023")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  zandor_check_setup_config("${FILE}")
  file(TOUCH "${STAMP}")
endif()
