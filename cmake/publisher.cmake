# What a publisher builds: the shipped programs only, with no tests.
#
# The preset "publisher" (CMakePresets.json) configures the i686 tree with
# ZANDOR_TESTS=OFF; its build preset, or the target zandor_publish in any
# Windows tree, builds zandor_setup.exe, ZdUninst.exe, mkpayload.exe and the
# build machine's mkpayload (host-tools/mkpayload in a cross build).
option(ZANDOR_TESTS "Build the tests and benchmarks (off: the shipped programs only)" ON)
set(ZANDOR_PUBLISHER OFF CACHE BOOL "Set by the publisher preset: a build meant to ship")

# A build meant to ship, or one that signs, with the default report host
# reports every install to 127.0.0.1, the player's own machine.
function(zandor_warn_default_report_host)
  if((ZANDOR_PUBLISHER OR ZANDOR_SIGNING) AND ZANDOR_REPORT_HOST STREQUAL "127.0.0.1")
    message(WARNING "ZANDOR_REPORT_HOST is the default, 127.0.0.1: the installers of this build send their start "
                    "and install reports to the player's own machine, not to your report server. Configure with "
                    "-DZANDOR_REPORT_HOST=your.report.host (port 15577).")
  endif()
endfunction()

function(zandor_publish_target)
  if(NOT WIN32)
    return()
  endif()
  add_custom_target(zandor_publish)
  add_dependencies(zandor_publish zandor_setup zduninst mkpayload ${ZANDOR_HOST_MKPAYLOAD_TARGET})
endfunction()
