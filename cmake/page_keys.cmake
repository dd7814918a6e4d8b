# The page's key rows, from the programs' .info files: every key a "key" field names, in the
# order the fields give them, without the descriptions ("any key", "any other key") and the notes
# in brackets ("Z (Shift+z)" gives "Z"). Each is a key name as the README's key tables write it or
# one character; the page knows how each is typed.

set(FENDRAK_PAGE_KEY_NAMES Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn
    Ins Del F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12)

# fendrak_page_keys(<program> <info file> <variable>): sets <variable> to the program's keys as a
# JSON array of strings.
function(fendrak_page_keys program file variable)
  fendrak_read_info(${file} info ${FENDRAK_PROGRAM_INFO_FIELDS})
  set(keys)
  foreach(pair ${info_key})
    fendrak_split_pair("${pair}" term text)
    string(REGEX REPLACE " *\\([^)]*\\)" "" term "${term}")
    string(REPLACE ", " "${FENDRAK_SEMICOLON}" term "${term}")
    string(REPLACE "${FENDRAK_SEMICOLON}" ";" names "${term}")
    foreach(name ${names})
      if(name MATCHES "^any ")
        continue()
      endif()
      string(LENGTH "${name}" length)
      if(NOT length EQUAL 1 AND NOT name IN_LIST FENDRAK_PAGE_KEY_NAMES)
        message(FATAL_ERROR "${file}: the page has no key \"${name}\" (a key name of the README's "
                            "tables or one character)")
      endif()
      if(name STREQUAL "\"" OR name STREQUAL "\\")
        set(name "\\${name}")
      endif()
      list(APPEND keys "\"${name}\"")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES keys)
  list(JOIN keys ", " keys)
  set(${variable} "[${keys}]" PARENT_SCOPE)
endfunction()

# fendrak_page_key_table(<output> PROGRAMS <name>... INFOS <file>...): writes the JSON object of
# every program's keys.
function(fendrak_page_key_table output)
  cmake_parse_arguments(ARG "" "" "PROGRAMS;INFOS" ${ARGN})
  set(rows)
  foreach(program file IN ZIP_LISTS ARG_PROGRAMS ARG_INFOS)
    fendrak_page_keys(${program} ${file} keys)
    list(APPEND rows "\"${program}\": ${keys}")
  endforeach()
  list(JOIN rows ",\n  " rows)
  file(CONFIGURE OUTPUT ${output} CONTENT "{\n  ${rows}\n}\n" @ONLY)
endfunction()
