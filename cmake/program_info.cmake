# The texts the programs are shipped with, written once in .info files and turned into manual
# pages, desktop entries, the metainfo, the package's description and the recipes of the pictures.
#
# An .info file has one "field: text" a line; a line that starts with a blank goes on with the
# text before it, joined by one space; lines starting with # and blank lines are skipped. A field
# may come more than once, and keeps its order. Texts are plain ASCII without \, and brackets
# come in pairs.
#
#   <program>.info, next to the program's sources:
#     name          the name a person reads in the desktop's menu ("Fendrak wire-frame boxes")
#     generic-name  what kind of program it is, for the desktop ("Wire-frame viewer")
#     summary       one line: what it does (manual page NAME, desktop Comment, metainfo)
#     keywords      comma-separated search words for the desktop
#     paragraph     the description, one field per paragraph
#     key           "KEYS | EFFECT", every key the program takes, in order
#     option        "OPTION | EFFECT", an option of this program alone (optional)
#     leave         how to leave the program
#     picture       "NAME SECONDS [KEY SCRIPT]": a headless run whose last picture is docs/NAME.png
#     icon          "PICTURE X Y SIZE [lines|text]": the square of that picture's 4:3 view the
#                   icons show; "lines" for a drawing of thin lines and "text" for lines of text,
#                   which the icons thicken (fendrak_picture icon)
#   hosts/host.info, for every program:
#     host-key, option, file, status   "TERM | TEXT"; in file terms PROGRAM stands for the name

string(ASCII 31 FENDRAK_SEMICOLON)

# Writes a generated file, with the semicolons of the texts back in place.
function(fendrak_write_text file text)
  string(REPLACE "${FENDRAK_SEMICOLON}" ";" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

# fendrak_read_info(<file> <prefix> <field>...): sets <prefix>_<field> (dashes as underscores) in
# the caller's scope to the list of that field's texts, for each field named; any other field is
# an error.
function(fendrak_read_info file prefix)
  set(fields ${ARGN})
  file(READ ${file} whole)
  # CMake keeps the texts as lists: a ; would split them, so it is held as a stand-in character
  # until fendrak_write_text writes the file, and a [ without its ] would keep them from being
  # split.
  if(whole MATCHES "\\\\")
    message(FATAL_ERROR "${file}: the texts must not contain \\")
  endif()
  string(REGEX REPLACE "[^[]" "" opening "${whole}")
  string(REGEX REPLACE "[^]]" "" closing "${whole}")
  string(LENGTH "${opening}" opening)
  string(LENGTH "${closing}" closing)
  if(NOT opening EQUAL closing)
    message(FATAL_ERROR "${file}: every [ needs its ]")
  endif()
  string(REPLACE ";" "${FENDRAK_SEMICOLON}" whole "${whole}")
  string(REPLACE "\n" ";" lines "${whole}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  foreach(field ${fields})
    string(REPLACE "-" "_" name ${field})
    set(values_${name})
  endforeach()
  set(current)
  set(text)
  set(number 0)
  # One line past the end flushes the last field.
  foreach(line ${lines} "#end")
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]+([^ \t].*)$" AND current)
      string(APPEND text " ${CMAKE_MATCH_1}")
      continue()
    endif()
    if(current)
      list(APPEND values_${current} "${text}")
      set(current)
    endif()
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z-]+):[ \t]*(.*)$")
      message(FATAL_ERROR "${file}:${number}: not a \"field: text\" line: ${line}")
    endif()
    set(field ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    if(NOT field IN_LIST fields)
      message(FATAL_ERROR "${file}:${number}: unknown field \"${field}\" (known: ${fields})")
    endif()
    string(REPLACE "-" "_" current ${field})
  endforeach()
  foreach(field ${fields})
    string(REPLACE "-" "_" name ${field})
    set(${prefix}_${name} "${values_${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

set(FENDRAK_PROGRAM_INFO_FIELDS name generic-name summary keywords paragraph key option leave picture
                                icon)
set(FENDRAK_HOST_INFO_FIELDS host-key option file status)

# Reads a program's .info file into <prefix>_* and checks that the fields it needs are there.
function(fendrak_read_program_info program file prefix)
  fendrak_read_info(${file} info ${FENDRAK_PROGRAM_INFO_FIELDS})
  foreach(required name generic_name summary keywords paragraph key leave picture icon)
    if(NOT info_${required})
      message(FATAL_ERROR "${file}: ${program} needs a \"${required}\" field")
    endif()
  endforeach()
  foreach(single name generic_name summary keywords leave icon)
    list(LENGTH info_${single} count)
    if(count GREATER 1)
      message(FATAL_ERROR "${file}: more than one \"${single}\" field")
    endif()
  endforeach()
  foreach(name ${FENDRAK_PROGRAM_INFO_FIELDS})
    string(REPLACE "-" "_" name ${name})
    set(${prefix}_${name} "${info_${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Splits "TERM | TEXT" into <term_var> and <text_var>.
function(fendrak_split_pair pair term_var text_var)
  if(NOT pair MATCHES "^([^|]*[^ |])[ ]*\\|[ ]*(.+)$")
    message(FATAL_ERROR "not \"TERM | TEXT\": ${pair}")
  endif()
  set(${term_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${text_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# Splits a picture field "NAME SECONDS [KEY SCRIPT]" into the picture's name and the options of
# its headless run.
function(fendrak_split_picture picture name_var options_var)
  if(NOT picture MATCHES "^([a-z0-9-]+) +([0-9]+(\\.[0-9]+)?)( +(.*))?$")
    message(FATAL_ERROR "not a picture \"NAME SECONDS [KEY SCRIPT]\": ${picture}")
  endif()
  set(${name_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(options --seconds ${CMAKE_MATCH_2} --start-time ${FENDRAK_PICTURE_START_TIME})
  if(NOT "${CMAKE_MATCH_5}" STREQUAL "")
    list(APPEND options --keys "${CMAKE_MATCH_5}")
  endif()
  set(${options_var} "${options}" PARENT_SCOPE)
endfunction()

# Text for roff: backslashes and minus signs escaped, and a leading . or ' kept from being read as
# a request.
function(fendrak_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An option's term in roff: the option in bold, its argument in italics.
function(fendrak_roff_option term out)
  string(FIND "${term}" " " space)
  if(space EQUAL -1)
    fendrak_roff("${term}" name)
    set(${out} "\\fB${name}\\fR" PARENT_SCOPE)
  else()
    string(SUBSTRING "${term}" 0 ${space} name)
    math(EXPR space "${space} + 1")
    string(SUBSTRING "${term}" ${space} -1 argument)
    fendrak_roff("${name}" name)
    fendrak_roff("${argument}" argument)
    set(${out} "\\fB${name}\\fR \\fI${argument}\\fR" PARENT_SCOPE)
  endif()
endfunction()

function(fendrak_xml text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Appends ".TP" paragraphs for a list of "TERM | TEXT" pairs to the variable named by out.
# STYLE is bold (the whole term), option (bold option, italic argument) or file (PROGRAM replaced
# by the program's name).
function(fendrak_roff_pairs out style program)
  set(page "${${out}}")
  foreach(pair ${ARGN})
    fendrak_split_pair("${pair}" term text)
    if(style STREQUAL "option")
      fendrak_roff_option("${term}" term)
    else()
      string(REPLACE "PROGRAM" "${program}" term "${term}")
      fendrak_roff("${term}" term)
      set(term "\\fB${term}\\fR")
    endif()
    fendrak_roff("${text}" text)
    string(APPEND page ".TP\n${term}\n${text}\n")
  endforeach()
  set(${out} "${page}" PARENT_SCOPE)
endfunction()

# Writes the manual page of a program in section 6.
#   fendrak_write_man_page(<program> <info prefix> <host prefix> <file> SEE_ALSO <programs>...)
function(fendrak_write_man_page program info host file)
  cmake_parse_arguments(ARG "" "" "SEE_ALSO" ${ARGN})
  string(TOUPPER ${program} upper)
  string(SUBSTRING "${${info}_summary}" 0 1 first)
  string(SUBSTRING "${${info}_summary}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  fendrak_roff("${first}${rest}" summary)
  set(page ".\\\" Generated by the build from ${program}.info and hosts/host.info.\n")
  string(APPEND page ".TH ${upper} 6 \"\" \"${FENDRAK_PACKAGE_NAME} ${PROJECT_VERSION}\" "
                     "\"${FENDRAK_COLLECTION_NAME}\"\n")
  string(APPEND page ".SH NAME\n${program} \\- ${summary}\n")
  string(APPEND page ".SH SYNOPSIS\n.B ${program}\n[\\fIOPTION\\fR]...\n.br\n"
                     ".B ${program} \\-\\-headless\n[\\fB\\-\\-keys\\fR \\fISCRIPT\\fR] "
                     "[\\fB\\-\\-seconds\\fR \\fIN\\fR] [\\fB\\-\\-start\\-time\\fR "
                     "\\fIHH:MM:SS\\fR]\n[\\fB\\-\\-png\\fR \\fIFILE\\fR] "
                     "[\\fB\\-\\-gif\\fR \\fIFILE\\fR] [\\fB\\-\\-wav\\fR \\fIFILE\\fR]\n")
  string(APPEND page ".SH DESCRIPTION\n")
  set(separator "")
  foreach(paragraph ${${info}_paragraph})
    fendrak_roff("${paragraph}" paragraph)
    string(APPEND page "${separator}${paragraph}\n")
    set(separator ".PP\n")
  endforeach()
  string(APPEND page ".PP\nThe program runs in a window that shows the picture of a VGA screen in "
                     "the shape of a 4:3 monitor, and takes the keys of the PC keyboard.\n")
  string(APPEND page ".SH KEYS\n")
  fendrak_roff_pairs(page bold ${program} ${${info}_key})
  fendrak_roff("${${info}_leave}" leave)
  string(APPEND page ".PP\n${leave}\n")
  string(APPEND page ".SH HOST KEYS\nThe window keeps these keys for itself; the program never sees "
                     "them.\n")
  fendrak_roff_pairs(page bold ${program} ${${host}_host_key})
  string(APPEND page ".PP\nClosing the window ends the program.\n")
  fendrak_roff("Without --terminal or --headless the program runs in the window, which takes \
every option but those marked with --headless. With --terminal only --mute, --volume and --speaker \
go along, with --headless only --speaker and the options marked so. Any other option is refused \
with exit status 2 and a message that names it and the host." hosts)
  string(APPEND page ".SH OPTIONS\n${hosts}\n")
  fendrak_roff_pairs(page option ${program} ${${info}_option} ${${host}_option})
  string(APPEND page ".SH FILES\n")
  fendrak_roff_pairs(page file ${program} ${${host}_file})
  string(APPEND page ".SH EXIT STATUS\n")
  fendrak_roff_pairs(page bold ${program} ${${host}_status})
  if(ARG_SEE_ALSO)
    set(references)
    foreach(other ${ARG_SEE_ALSO})
      list(APPEND references "\\fB${other}\\fR(6)")
    endforeach()
    list(JOIN references ",\n" references)
    string(APPEND page ".SH SEE ALSO\n${references}\n")
  endif()
  fendrak_write_text(${file} "${page}")
endfunction()

# Writes the desktop entry that starts a program: the menu shows the name a person reads, and the
# command is the first keyword, so a search for it finds the entry. The window's class is the
# executable's name, which SDL gives every window by default.
function(fendrak_write_desktop_entry program info file)
  string(REPLACE ", " ";" keywords "${program}, ${${info}_keywords}")
  set(entry "[Desktop Entry]\n")
  string(APPEND entry "Type=Application\n")
  string(APPEND entry "Name=${${info}_name}\n")
  string(APPEND entry "GenericName=${${info}_generic_name}\n")
  string(APPEND entry "Comment=${${info}_summary}\n")
  string(APPEND entry "Exec=${program}\n")
  string(APPEND entry "TryExec=${program}\n")
  string(APPEND entry "Icon=${FENDRAK_APP_ID_PREFIX}.${program}\n")
  string(APPEND entry "Terminal=false\n")
  string(APPEND entry "Categories=Game;Amusement;\n")
  string(APPEND entry "Keywords=${keywords};\n")
  string(APPEND entry "StartupWMClass=${program}\n")
  fendrak_write_text(${file} "${entry}")
endfunction()

# The command that runs a program on the headless host, up to its options, and the target it
# needs built: the program's own executable with --headless.
function(fendrak_headless_command program command_var target_var)
  set(${command_var} $<TARGET_FILE:${program}> --headless PARENT_SCOPE)
  set(${target_var} ${program} PARENT_SCOPE)
endfunction()

# The clock at the start of every picture's run, so that programs that seed their random numbers
# from it draw the same picture every time.
set(FENDRAK_PICTURE_START_TIME 10:00:00)

# The arguments quoted for a POSIX shell, one word each.
function(fendrak_shell_words out)
  set(words)
  foreach(argument ${ARGN})
    string(REPLACE "'" "'\\''" argument "${argument}")
    list(APPEND words "'${argument}'")
  endforeach()
  list(JOIN words " " words)
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# The text broken into lines of at most <width> characters at blanks; lines after the first start
# with <indent> blanks.
function(fendrak_wrap text width indent out)
  string(REPEAT " " ${indent} lead)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word ${words})
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND result "${line}\n")
      set(line "${lead}${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

# Writes <file>.gz next to <file>, as Debian wants manual pages and changelogs: the most
# compression and no name or time stamp in the header, so the same text gives the same bytes.
function(fendrak_gzip file)
  execute_process(COMMAND gzip -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()

# A date YYYY-MM-DD as RFC 2822 at midnight UTC ("Tue, 22 Dec 2026 00:00:00 +0000"), as a Debian
# changelog's trailer wants it. The weekday by Sakamoto's method.
function(fendrak_rfc2822_date date out)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "not a date YYYY-MM-DD: ${date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(dd ${CMAKE_MATCH_3})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday)
  list(GET months ${index} month_name)
  set(${out} "${weekday}, ${dd} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
