# The layers of src/ and the headers each may include. Every layer is a
# library whose sources and users see one include folder of its own: a folder
# in the build tree holding a link to the layer itself and to each layer it
# builds on, and nothing else. An #include "layer/..." of a layer that is not
# below it therefore names no file, and the build fails there.
#
#   core <- win <- setup <- report <- engine
#               <- ui
#   ui, engine, report, setup <- wizard
#   setup <- uninstall
#   everything <- app
#
# zandor_layer_includes(target layer...) gives target the folder of the layers
# named (its own first); what links target sees them too, and the folders of
# the libraries below it only add layers that are below it as well.
function(zandor_layer_includes target)
  set(folder "${CMAKE_BINARY_DIR}/layers/${target}")
  file(MAKE_DIRECTORY "${folder}")
  foreach(layer IN LISTS ARGN)
    if(NOT IS_SYMLINK "${folder}/${layer}")
      file(CREATE_LINK "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/${layer}" "${folder}/${layer}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${folder}")
endfunction()
