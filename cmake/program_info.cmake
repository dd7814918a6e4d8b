# The texts the programs are shipped with, written once in .info files (their format: see
# tools/info_text/info_text.py) and turned by that generator into --help, the option table of the
# command line, manual pages, desktop entries, the metainfo, the package's description and
# changelog, and the recipes of the pictures. The build only calls it, while configuring; a fault in an .info file stops the
# configuration with the generator's message, which names the file and the line.
find_package(Python3 3.7 REQUIRED COMPONENTS Interpreter)
set(FENDRAK_INFO_TEXT ${PROJECT_SOURCE_DIR}/tools/info_text/info_text.py)

# fendrak_info_text(ARGS <command> <argument>... DEPENDS <.info files> [OUTPUT <file>]
#                   [VARIABLE <variable>]): runs the generator, its text to the file or into the
# variable; a change of the files or of the generator configures again.
function(fendrak_info_text)
  cmake_parse_arguments(ARG "" "OUTPUT;VARIABLE" "ARGS;DEPENDS" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FENDRAK_INFO_TEXT} ${ARG_DEPENDS})
  set(output)
  if(ARG_OUTPUT)
    get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    set(output --output ${ARG_OUTPUT})
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${FENDRAK_INFO_TEXT} ${output} ${ARG_ARGS}
                  OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  if(ARG_VARIABLE)
    set(${ARG_VARIABLE} "${text}" PARENT_SCOPE)
  endif()
endfunction()

# Sets <program>_pictures, <program>_picture_<name>_options and _shell, and <program>_icon_picture,
# _icon_square and _icon_style in the caller's scope (see recipes in the generator).
macro(fendrak_program_recipes program info_file)
  fendrak_info_text(ARGS recipes ${program} ${info_file} DEPENDS ${info_file}
                    OUTPUT ${PROJECT_BINARY_DIR}/info/${program}.cmake)
  include(${PROJECT_BINARY_DIR}/info/${program}.cmake)
endmacro()

# The command that runs a program on the headless host, up to its options, and the target it
# needs built: the program's executable with --headless, the one built without the window icon
# (which is made from these pictures).
function(fendrak_headless_command program command_var target_var)
  set(${command_var} $<TARGET_FILE:${program}_pictures> --headless PARENT_SCOPE)
  set(${target_var} ${program}_pictures PARENT_SCOPE)
endfunction()

# Writes <file>.gz next to <file>, as Debian wants manual pages and changelogs: the most
# compression and no name or time stamp in the header, so the same text gives the same bytes.
function(fendrak_gzip file)
  execute_process(COMMAND gzip -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()
