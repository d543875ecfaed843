# The skin's pictures: checked-in files under res/art/, drawn by
# tools/mkart.py (see res/art/README.md). The installer carries them as RCDATA
# resources and its icon as icon 1; other programs that need them (the Windows
# tests) add the resource script named by the ZANDOR_ART_RC property.
set(zandor_art_dir "${CMAKE_SOURCE_DIR}/res/art")
set(zandor_art_pictures
  PAGE1_BACKGROUND page1_background.gif
  BUTTON_MAIN button_main.png
  BUTTON_SMALL button_small.png
  BUTTON_CLOSE button_close.png
  BUTTON_MEDIUM button_medium.png
  CHECKBOX checkbox.png
  CHECKBOX_CHECKED checkbox_checked.png
  PAGE3_BACKGROUND page3_background.png
  PAGE4_BACKGROUND page4_background.png
  PAGE5_BACKGROUND page5_background.png
  PROGRESS_TRACK progress_track.png
  PROGRESS_FILL progress_fill.png
  # The controls, the page backgrounds and the animation at 2x, for screens
  # of more pixels per inch.
  PAGE1_BACKGROUND_2X 2x/page1_background.gif
  PAGE3_BACKGROUND_2X 2x/page3_background.jpg
  PAGE4_BACKGROUND_2X 2x/page4_background.jpg
  BUTTON_MAIN_2X 2x/button_main.png
  BUTTON_SMALL_2X 2x/button_small.png
  BUTTON_CLOSE_2X 2x/button_close.png
  BUTTON_MEDIUM_2X 2x/button_medium.png
  CHECKBOX_2X 2x/checkbox.png
  CHECKBOX_CHECKED_2X 2x/checkbox_checked.png
  PROGRESS_TRACK_2X 2x/progress_track.png
  PROGRESS_FILL_2X 2x/progress_fill.png)

set(zandor_art_lines "1 ICON \"${zandor_art_dir}/zandor.ico\"")
set(zandor_art_files "${zandor_art_dir}/zandor.ico")
while(zandor_art_pictures)
  list(POP_FRONT zandor_art_pictures name file)
  # windres reads CHECKBOX as a keyword of dialog scripts, and quoted names run
  # into the string before them; it stores names upper-case, so the lower-case
  # spelling gives the same resource name.
  string(TOLOWER "${name}" lower_name)
  list(APPEND zandor_art_lines "${lower_name} RCDATA \"${zandor_art_dir}/${file}\"")
  list(APPEND zandor_art_files "${zandor_art_dir}/${file}")
endwhile()
set_property(GLOBAL APPEND PROPERTY ZANDOR_EXTRA_RESOURCE_LINES ${zandor_art_lines})
set_property(GLOBAL APPEND PROPERTY ZANDOR_EXTRA_RESOURCE_FILES ${zandor_art_files})

set(zandor_art_rc "${CMAKE_BINARY_DIR}/art.rc")
list(JOIN zandor_art_lines "\n" zandor_art_rc_text)
file(CONFIGURE OUTPUT "${zandor_art_rc}" CONTENT "${zandor_art_rc_text}\n")
set_property(GLOBAL PROPERTY ZANDOR_ART_RC "${zandor_art_rc}")
set_property(GLOBAL PROPERTY ZANDOR_ART_FILES "${zandor_art_files}")

# Adds the pictures and the icon to a program of the calling directory.
function(zandor_add_art_resources target)
  get_property(rc GLOBAL PROPERTY ZANDOR_ART_RC)
  get_property(files GLOBAL PROPERTY ZANDOR_ART_FILES)
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
