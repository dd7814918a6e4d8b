# Makes the probe edition's page: the built page as it is, with the probe added to its list (and
# the programs' pictures taken from the edition beside it).
file(READ ${PAGE} page)
set(entry "<li><button data-program=\"probe\">probe</button> <span class=\"what\">shows the key codes it reads; x first stops it with error 5, s sounds a tone</span> <span class=\"keys\">any key; Esc ends</span></li>")
string(REPLACE "</ol>" "${entry}\n</ol>" page "${page}")
string(REPLACE "src=\"pictures/" "src=\"../pictures/" page "${page}")
file(WRITE ${OUTPUT}/index.html "${page}")
file(COPY ${SOURCE}/page.js ${SOURCE}/screen.js ${SOURCE}/touch.js ${SOURCE}/page.css
     DESTINATION ${OUTPUT})
