# Delay-import libraries: a DLL that is not one of Windows' known DLLs is
# loaded at the first call of one of its functions, never by the loader at the
# program's start. By then the entry (src/setup/dll_search.h) has limited the
# search to the system folder, so a DLL of that name beside the program (a
# downloads folder) is never the one loaded. Built from cmake/delay/NAME.def
# with binutils' dlltool; the mingw-w64 runtime provides the loader helper.
#   zandor_delay_import(NAME): an imported target zandor_delay_NAME.
function(zandor_delay_import name)
  set(def ${CMAKE_SOURCE_DIR}/cmake/delay/${name}.def)
  set(lib ${CMAKE_BINARY_DIR}/delay-imports/lib${name}_delay.a)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(machine i386:x86-64)
    set(prefix x86_64-w64-mingw32)
    # No decoration on x86_64: the sizes go.
    set(source ${CMAKE_BINARY_DIR}/delay-imports/${name}.def)
    file(READ ${def} text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    file(WRITE ${source}.in "${text}")
    configure_file(${source}.in ${source} COPYONLY)
  else()
    set(machine i386)
    set(prefix i686-w64-mingw32)
    set(source ${def})
  endif()
  find_program(ZANDOR_DLLTOOL_${CMAKE_SIZEOF_VOID_P} NAMES ${prefix}-dlltool REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${ZANDOR_DLLTOOL_${CMAKE_SIZEOF_VOID_P}} --machine ${machine} --kill-at
            --input-def ${source} --dllname ${name}.dll --output-delaylib ${lib}
    DEPENDS ${source} ${def}
    COMMENT "Delay-import library of ${name}.dll")
  add_custom_target(zandor_delay_${name}_lib DEPENDS ${lib})
  add_library(zandor_delay_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(zandor_delay_${name} PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(zandor_delay_${name} zandor_delay_${name}_lib)
endfunction()

# The programs' entry: src/setup/dll_search.h's ZandorEntry, before the
# runtime's start.
function(zandor_safe_entry target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(entry ZandorEntry)
  else()
    set(entry _ZandorEntry)  # a C function's name on i686
  endif()
  target_link_options(${target} PRIVATE -Wl,-e,${entry} -Wl,-u,${entry})
endfunction()
