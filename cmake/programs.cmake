# The programs: each folder declares its programs here, and that one list feeds the executables,
# the benchmarks, the end-to-end checks, the installed files and pictures (packaging/, from each
# program's <name>.info) and tools/run.sh (through programs.txt in the build tree).

# Adds a test executable from the given sources, linked with GoogleTest and the given libraries.
function(fendrak_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main fendrak_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  fendrak_check_layers(${name} ANY_LAYER)
endfunction()

# fendrak_add_program(<folder> HEADER <header> PROGRAMS <name>=<entry function> ...
#                     [ANSWER <name>=<option>:<low>:<high> ...])
# Every .cpp of the folder makes the library <folder>_lib; each program named becomes an
# executable whose main hands the entry function and the program's help to the launcher;
# tests/*.cpp make <folder>_tests. Each program's texts (summary, description, keys, pictures) are
# in <folder>/<name>.info; its --help, manual page and desktop entry are made from them. An ANSWER
# gives a program an option that answers its first question in every host (--saver N types N and
# Enter at start, N from low to high).
function(fendrak_add_program folder)
  cmake_parse_arguments(ARG "" "HEADER" "PROGRAMS;ANSWER" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${folder}_lib STATIC ${sources})
  target_link_libraries(${folder}_lib PUBLIC console PRIVATE fendrak_warnings)
  fendrak_check_layers(${folder}_lib)
  foreach(pair ${ARG_PROGRAMS})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 program)
    list(GET pair 1 entry)
    set_property(GLOBAL APPEND PROPERTY FENDRAK_PROGRAMS ${program})
    set_property(GLOBAL APPEND PROPERTY FENDRAK_PROGRAM_LIBS ${folder}_lib)
    set_property(GLOBAL APPEND PROPERTY FENDRAK_PROGRAM_HEADERS ${ARG_HEADER})
    set_property(GLOBAL APPEND PROPERTY FENDRAK_PROGRAM_ENTRIES ${entry})
    set(info ${CMAKE_CURRENT_SOURCE_DIR}/${program}.info)
    if(NOT EXISTS ${info})
      message(FATAL_ERROR "${program} needs ${info}: what it shows and its keys")
    endif()
    set_property(GLOBAL APPEND PROPERTY FENDRAK_PROGRAM_INFOS ${info})
    fendrak_help_text(${program} ${info} PROGRAM_HELP)
    if(PROGRAM_HELP MATCHES "\\)fendrak_help")
      message(FATAL_ERROR "${info} must not contain \")fendrak_help\"")
    endif()
    if(FENDRAK_WEB)
      continue()  # the web edition holds every program in its one module (hosts/web)
    endif()
    set(PROGRAM_NAME ${program})
    set(PROGRAM_HEADER ${ARG_HEADER})
    set(PROGRAM_ENTRY ${entry})
    set(PROGRAM_ANSWER)
    foreach(answer ${ARG_ANSWER})
      if(answer MATCHES "^${program}=(--[a-z-]+):([0-9]+):([0-9]+)$")
        set(PROGRAM_ANSWER ", {\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}}")
      endif()
    endforeach()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/main_${program}.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/hosts/program_main.cpp.in ${main} @ONLY)
    add_executable(${program} ${main})
    target_link_libraries(${program} PRIVATE ${folder}_lib host_launcher fendrak_warnings)
    # The same program without the window icon (packaging/), which is cut from its pictures.
    add_executable(${program}_pictures ${main})
    target_link_libraries(${program}_pictures PRIVATE ${folder}_lib host_launcher fendrak_warnings)
    install(TARGETS ${program} RUNTIME DESTINATION ${FENDRAK_INSTALL_BINDIR})
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND FENDRAK_TESTS)
    fendrak_add_test(${folder}_tests SOURCES ${tests} LIBS ${folder}_lib host_headless testing testing_console)
  endif()
endfunction()

# The program's part of --help, made from its .info file: the summary, its keys in two columns
# and how to leave it.
function(fendrak_help_text program info out)
  fendrak_info_text(ARGS help ${program} ${info} DEPENDS ${info} VARIABLE text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the program names, one a line, for the scripts in tools/.
function(fendrak_write_program_list)
  get_property(programs GLOBAL PROPERTY FENDRAK_PROGRAMS)
  list(JOIN programs "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/programs.txt "${text}\n")
endfunction()
