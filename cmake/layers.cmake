# The layers of the tree: each folder is one target and may include only the headers of the
# layers below it. fendrak_check_layers makes an include that reaches past them a build error.
#
#   pc/            the emulated PC                     includes pc/
#   console/       the console operations              pc/ console/
#   hosts/common/  what every real-time host shares    pc/ console/ hosts/common/
#   hosts/x11/     the shared X image                  pc/ console/ hosts/common/ hosts/x11/
#   hosts/<name>/  one host                            pc/ console/ hosts/common/ hosts/<name>/
#                  (the window and the screen savers also hosts/x11/)
#   hosts/launcher the programs' command line          the above and the other hosts/ folders
#   testing/       screen-picture helpers for tests    pc/ console/ testing/ (and console/detail/
#                                                      for testing_console, the console's records)
#   a program      its own folder and console.h        <folder>/ console/console.h
# Only hosts/sdl/ may include SDL's headers. A layer's detail/ folder (console/detail/) holds its
# internals: only that layer includes them, and a target outside it that must (the test helpers
# in testing/) names the folder in its ALLOW list. No file names another layer's detail namespace
# (pc::detail::...). Tests, benchmarks and fuzz targets may include any layer, but the internals
# only of their own folder's layer.

set(FENDRAK_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# fendrak_check_layers(<target> [ALLOW <prefix>...] [ANY_LAYER] [SDL]): checks the target's own
# sources (and the headers beside them) before it compiles. Without ALLOW the rule comes from the
# target's folder, as in the table; ANY_LAYER lets it include every layer's public headers.
function(fendrak_check_layers target)
  cmake_parse_arguments(ARG "SDL;ANY_LAYER" "" "ALLOW" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_ANY_LAYER)
    set(allowed *)
  elseif(ARG_ALLOW)
    set(allowed ${ARG_ALLOW})
  elseif(folder STREQUAL "pc")
    set(allowed pc/)
  elseif(folder STREQUAL "console")
    set(allowed pc/ console/)
  elseif(folder STREQUAL "testing")
    set(allowed pc/ console/ testing/)
  elseif(folder STREQUAL "hosts/launcher")
    set(allowed pc/ console/ hosts/common/ hosts/headless/ hosts/terminal/ hosts/sdl/ hosts/launcher/)
  elseif(folder MATCHES "^hosts/(sdl|xsaver)$")
    set(allowed pc/ console/ hosts/common/ hosts/x11/ ${folder}/)
  elseif(folder MATCHES "^hosts/")
    set(allowed pc/ console/ hosts/common/ ${folder}/)
  else()
    set(allowed console/console.h ${folder}/)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(files)
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(source MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT source MATCHES "^${PROJECT_BINARY_DIR}/")
      list(APPEND files ${source})
      get_filename_component(source_folder ${source} DIRECTORY)
      list(APPEND folders ${source_folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(source_folder ${folders})
    file(GLOB headers ${source_folder}/*.h)
    list(APPEND files ${headers})
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers)
  list(JOIN files "|" file_list)
  list(JOIN allowed "|" allowed_list)
  set(sdl OFF)
  if(ARG_SDL OR folder STREQUAL "hosts/sdl")
    set(sdl ON)
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${file_list}" "-DALLOWED=${allowed_list}" "-DOWNER=${folder}/"
            -DSDL=${sdl} -DSTAMP=${stamp} -P ${FENDRAK_CHECK_INCLUDES}
    DEPENDS ${files} ${FENDRAK_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}" VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
