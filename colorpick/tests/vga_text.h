// Reads the 320x200 picture back as the user sees it: text from the 8x8 cells, and colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "pc/cp437.h"
#include "pc/render.h"
#include "pc/vga_data.h"

namespace colorpick::vga_view {

// A cell that shows no glyph in white on black (a coloured band, say) reads as this, which is not
// a code page 437 character and so cannot be mistaken for one.
inline const std::string kNotText = "¤";

// The character a cell of the 40x25 grid shows in white on black; all black reads as a space.
inline std::string cell_text(const console::Picture& p, int row, int column) {
  static const auto glyphs = [] {
    std::unordered_map<std::uint64_t, std::uint8_t> table;
    table.emplace(0, ' ');
    for (int code = 0; code < 256; ++code) {
      std::uint64_t bits = 0;
      for (int y = 0; y < 8; ++y) {
        bits = (bits << 8) | console::kFont8x8[static_cast<std::size_t>(code * 8 + y)];
      }
      table.emplace(bits, static_cast<std::uint8_t>(code));
    }
    return table;
  }();
  std::uint64_t bits = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t rgb = p.at(column * 8 + x, row * 8 + y);
      if (rgb != 0 && rgb != 0xFFFFFF) {
        return kNotText;
      }
      bits = (bits << 1) | (rgb != 0 ? 1u : 0u);
    }
  }
  const auto found = glyphs.find(bits);
  if (found == glyphs.end()) {
    return kNotText;
  }
  return console::from_cp437(std::string(1, static_cast<char>(found->second)));
}

// count cells of a text row from a column on, as UTF-8.
inline std::string row_text(const console::Picture& p, int row, int column = 0, int count = 40) {
  std::string text;
  for (int k = column; k < column + count; ++k) {
    text += cell_text(p, row, k);
  }
  return text;
}

// The colour a palette entry shows in the default palette of the 256-colour mode.
inline std::uint32_t default_colour(int entry) {
  const auto* rgb = &console::kDefaultPalette256[static_cast<std::size_t>(entry * 3)];
  return console::to_rgb({rgb[0], rgb[1], rgb[2]});
}

}  // namespace colorpick::vga_view
