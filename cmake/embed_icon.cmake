# Turns the window's icon (a PNG file) into C++ definitions: cmake -DINPUT=... -DOUTPUT=... -P
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}"
     "#include <cstddef>\n#include <cstdint>\nnamespace host {\n"
     "extern const std::uint8_t kWindowIconPng[] = {${bytes}};\n"
     "extern const std::size_t kWindowIconPngSize = ${size};\n}\n")
