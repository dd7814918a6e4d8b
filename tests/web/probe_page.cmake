# Makes the probe edition's page: the page as it is, with the probe added to its list.
file(READ ${SOURCE}/index.html page)
set(entry "<li><button data-program=\"probe\">probe</button> <span class=\"what\">shows the key codes it reads; x first stops it with error 5, s sounds a tone</span> <span class=\"keys\">any key; Esc ends</span></li>")
string(REPLACE "</ol>" "${entry}\n</ol>" page "${page}")
file(WRITE ${OUTPUT}/index.html "${page}")
file(COPY ${SOURCE}/page.js ${SOURCE}/page.css DESTINATION ${OUTPUT})
