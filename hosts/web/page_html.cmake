# Makes the page's index.html: the source page with the key table (made from the programs' .info
# files) in place of its placeholder.
file(READ ${SOURCE} page)
file(READ ${KEYS} keys)
string(STRIP "${keys}" keys)
string(REPLACE "@PAGE_KEYS@" "${keys}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
