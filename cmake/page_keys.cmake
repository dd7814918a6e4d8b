# The page's key rows, from the programs' .info files (tools/info_text page-keys): every key a
# "key" field names, as the README's key tables write it or one character; the page knows how
# each is typed.

# fendrak_page_key_table(<output> PROGRAMS <name>... INFOS <file>...): writes the JSON object of
# every program's keys.
function(fendrak_page_key_table output)
  cmake_parse_arguments(ARG "" "" "PROGRAMS;INFOS" ${ARGN})
  set(programs)
  foreach(program file IN ZIP_LISTS ARG_PROGRAMS ARG_INFOS)
    list(APPEND programs --program ${program}=${file})
  endforeach()
  fendrak_info_text(ARGS page-keys ${programs} DEPENDS ${ARG_INFOS} OUTPUT ${output})
endfunction()
