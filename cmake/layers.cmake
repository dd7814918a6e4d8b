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
#   testing/       screen-picture helpers for tests    pc/ console/ testing/
#   a program      its own folder and console.h        <folder>/ console/console.h
# Only hosts/sdl/ may include SDL's headers.

set(FENDRAK_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

# fendrak_check_layers(<target> [ALLOW <prefix>...] [SDL]): checks the target's own sources
# before it compiles. Without ALLOW the rule comes from the target's folder, as in the table.
function(fendrak_check_layers target)
  cmake_parse_arguments(ARG "SDL" "" "ALLOW" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_ALLOW)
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
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(source MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT source MATCHES "^${PROJECT_BINARY_DIR}/")
      list(APPEND files ${source})
    endif()
  endforeach()
  file(GLOB headers ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(APPEND files ${headers})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layers)
  list(JOIN files "|" file_list)
  list(JOIN allowed "|" allowed_list)
  set(sdl OFF)
  if(ARG_SDL)
    set(sdl ON)
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${file_list}" "-DALLOWED=${allowed_list}" -DSDL=${sdl}
            -DSTAMP=${stamp} -P ${FENDRAK_CHECK_INCLUDES}
    DEPENDS ${files} ${FENDRAK_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}" VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()
