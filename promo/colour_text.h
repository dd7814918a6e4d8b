// Colour-escape text: lines whose byte 0xF8 and the byte after it switch the text colour, drawn
// into the framed text box of the 640x200 screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace promo {

using console::Text;

// The escape byte ("°" in code page 437); it is never shown.
inline constexpr char kColourEscape = '\xF8';

// The text colour an escape's digit selects: hexadecimal 1-F give colours 1-15; "0", any other
// byte and a missing digit give 15, so colour 0 (the box's black) is never selected.
int escape_colour(std::string_view digit);

// Prints one line at the text cursor, one print_text per run between escapes, no line end. The
// colour the last escape selected stays in effect.
void print_colour_line(std::string_view line);

// Draws entries page_top to page_top + 15 into text rows 8 to 23 from column 3, each row blanked
// just before its line is printed; stops after blanking the first row past last_index.
void draw_text_page(const std::vector<Text>& text_table, std::int16_t last_index,
                    std::int16_t page_top);

}  // namespace promo
