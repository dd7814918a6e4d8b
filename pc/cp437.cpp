/*
 * Converts run-time text between UTF-8 and code page 437, one character at a time, through the
 * table and lookup that the compile-time literals use.
 */
#include "pc/cp437.h"

namespace pc {

int cp437_byte(char32_t code_point) { return cp437_from_code_point(code_point); }

std::string to_cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // decode_utf8 moves i past the character it read; the loop has no other step.
    const int byte = cp437_from_code_point(decode_utf8(utf8, i));
    if (byte >= 0) {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

std::string from_cp437(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    // A plain char may be signed, so bytes from 0x80 up would index below zero without the cast.
    const char32_t cp = kCp437Glyphs[static_cast<unsigned char>(c)];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Three bytes reach U+FFFF, enough for every glyph in the table: 0xC9 is U+2554 and becomes
      // E2 95 94.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace pc
