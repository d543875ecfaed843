# The image button's number badge "Qz_Btn_Number": a checked-in PNG written by
# tools/mkbadge (tests/unit/badge_picture_test.cpp checks that regenerating it
# gives the same bytes). The installer carries it as an RCDATA resource; other
# programs that place image buttons (the Windows tests, the benchmarks) add
# the one-line resource script named by the ZANDOR_BADGE_RC property.
set(zandor_badge_png "${CMAKE_SOURCE_DIR}/res/qz_btn_number.png")
set(zandor_badge_line "Qz_Btn_Number RCDATA \"${zandor_badge_png}\"")
set_property(GLOBAL APPEND PROPERTY ZANDOR_EXTRA_RESOURCE_LINES "${zandor_badge_line}")
set_property(GLOBAL APPEND PROPERTY ZANDOR_EXTRA_RESOURCE_FILES "${zandor_badge_png}")

set(zandor_badge_rc "${CMAKE_BINARY_DIR}/qz_btn_number.rc")
file(CONFIGURE OUTPUT "${zandor_badge_rc}" CONTENT "${zandor_badge_line}\n")
set_property(GLOBAL PROPERTY ZANDOR_BADGE_RC "${zandor_badge_rc}")
set_property(GLOBAL PROPERTY ZANDOR_BADGE_PNG "${zandor_badge_png}")

# Adds the badge resource to a program of the calling directory.
function(zandor_add_badge_resource target)
  get_property(rc GLOBAL PROPERTY ZANDOR_BADGE_RC)
  get_property(png GLOBAL PROPERTY ZANDOR_BADGE_PNG)
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${png}")
endfunction()
