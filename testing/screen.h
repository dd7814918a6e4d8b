// Screen pictures for tests: the text screen as strings of rows, pixel regions as string
// pictures, and the cells of a graphics picture read back as code page 437 text with the VGA's
// fonts, so that a failing test shows what the user would have seen. Rows and columns count from
// 1, as locate does.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "pc/display.h"
#include "pc/render.h"

namespace testing {

// ---- The cells of the text mode.

// One text row as UTF-8, all 80 cells, trailing blanks kept.
std::string row_text(const pc::Display& d, int row);
// The text followed by blanks up to the width, as a row of the screen reads.
std::string padded(std::string_view text, std::size_t width = pc::kTextColumns);
// The code and attribute of one cell.
inline pc::Cell cell_at(const pc::Display& d, int row, int column) {
  return d.cell(row - 1, column - 1);
}

// ---- Pixel pictures.

// A region of the 16-colour pixels, one character a pixel ('.' for colour 0, else the colour's
// hex digit), one line a pixel row.
std::string pixel_picture(const pc::Display& d, int left, int top, int width, int height);
// Every lit pixel of the first pixel rows of the 16-colour pixels, "x,y " in reading order.
std::string lit_pixels(const pc::Display& d, int height);

// ---- Cells read back as text.

// How a cell reads that shows no glyph in a single colour on the background. It is no code page
// 437 character, so it cannot be mistaken for one.
inline const std::string kNotText = "¤";

// What one cell shows: nothing (every pixel the background), a glyph of the mode's font in one
// colour, lit pixels of one colour that form no glyph, or lit pixels of several colours.
struct CellRead {
  enum class Kind : std::uint8_t { blank, glyph, no_glyph, mixed };
  Kind kind = Kind::blank;
  std::uint8_t code = ' ';   // glyph: its code page 437 code (a blank cell reads as a space)
  std::uint32_t colour = 0;  // glyph, no_glyph: the colour of the lit pixels
  friend bool operator==(const CellRead&, const CellRead&) = default;
};
std::ostream& operator<<(std::ostream& out, const CellRead& cell);

// A cell of the display in its current mode. In the graphics modes the cell's colour numbers are
// matched against the font of the mode's cell height, colour number 0 as the background; in the
// text mode the cell's code is taken with its foreground colour.
CellRead read_cell(const pc::Display& d, int row, int column);
// A cell of a rendered picture, its mode known by its size, black as the background. The ninth
// pixel column of a text-mode cell is not read.
CellRead read_cell(const pc::Picture& p, int row, int column);

// count cells of a row from a column on, as UTF-8: a glyph reads as its character, a blank cell
// as a space, anything else as kNotText. With a colour, a glyph in another colour is not text.
std::string read_text(const pc::Display& d, int row, int column, int count,
                      std::optional<std::uint32_t> colour = std::nullopt);
std::string read_text(const pc::Picture& p, int row, int column, int count,
                      std::optional<std::uint32_t> colour = std::nullopt);

// Columns first to last of a row as read_text reads them, with "{X}" (X the colour in hex) before
// the first lit cell and wherever the colour changes; trailing blanks dropped.
std::string coloured_text(const pc::Display& d, int row, int first = 1,
                          int last = pc::kTextColumns);

// The whole text grid of the display's mode, one line a row ended by '\n', each row as read_text
// reads it (the text mode's blank glyphs as spaces), trailing blanks dropped.
std::string screen_text(const pc::Display& d);

}  // namespace testing
