// Reads text back from the 640x200 screen: every 8x8 cell is matched against the 8x8 font and
// shown as its character, with "{X}" (X the colour's hex digit) wherever the colour of the lit
// cells changes along the row. Blank cells read as spaces and carry no colour.
#pragma once

#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/vga_data.h"

namespace promo::testing {

// The code whose glyph the bits show; printable ASCII wins over look-alikes. -1 if none.
inline int glyph_code(const std::uint8_t (&bits)[8]) {
  const auto matches = [&](int code) {
    return std::memcmp(&console::kFont8x8[static_cast<std::size_t>(code) * 8], bits, 8) == 0;
  };
  for (int code = 33; code < 127; ++code) {
    if (matches(code)) {
      return code;
    }
  }
  for (int code = 128; code < 256; ++code) {
    if (matches(code)) {
      return code;
    }
  }
  return -1;
}

// Row 1-25, columns first to last; trailing blanks dropped. "<?>" for a cell that is no glyph,
// "<mix>" for one whose lit pixels differ in colour.
inline std::string decode_row(const console::Display& d, int row, int first = 1, int last = 80) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  std::string pending_blanks;
  int colour = -1;
  for (int column = first; column <= last; ++column) {
    std::uint8_t bits[8] = {};
    int cell_colour = -1;
    bool mixed = false;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int c = d.pixel((column - 1) * 8 + x, (row - 1) * 8 + y);
        if (c != 0) {
          bits[y] = static_cast<std::uint8_t>(bits[y] | (0x80 >> x));
          mixed = mixed || (cell_colour >= 0 && cell_colour != c);
          cell_colour = c;
        }
      }
    }
    if (cell_colour < 0) {
      pending_blanks += ' ';
      continue;
    }
    out += pending_blanks;
    pending_blanks.clear();
    if (mixed) {
      out += "<mix>";
      continue;
    }
    if (cell_colour != colour) {
      colour = cell_colour;
      out += std::string("{") + kDigits[colour] + "}";
    }
    const int code = glyph_code(bits);
    out += code < 0 ? std::string("<?>")
                    : console::from_cp437(std::string(1, static_cast<char>(code)));
  }
  return out;
}

}  // namespace promo::testing
