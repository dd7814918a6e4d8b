# Turns a binary file into a C++ array definition: cmake -DINPUT=... -DOUTPUT=... -DNAME=...
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}"
     "#include \"pc/vga_data.h\"\nnamespace pc {\nconst std::array<std::uint8_t, ${size}> ${NAME} = {${bytes}};\n}\n")
