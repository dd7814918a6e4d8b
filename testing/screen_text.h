// Helpers for tests: the text screen read back as strings, for pictures that show in a failure.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "pc/cp437.h"
#include "pc/display.h"

namespace console::testing {

// One text row (1-based) as UTF-8, trailing blanks kept.
inline std::string row_text(const Display& d, int row) {
  std::string bytes;
  for (int column = 0; column < kTextColumns; ++column) {
    bytes.push_back(static_cast<char>(d.cell(row - 1, column).code));
  }
  return from_cp437(bytes);
}

// The text followed by blanks up to the width, as a row of the screen reads.
inline std::string padded(std::string_view text, std::size_t width = kTextColumns) {
  std::string row(text);
  row.resize(std::max(width, row.size()), ' ');
  return row;
}

// The code and attribute of one cell (1-based).
inline Cell cell_at(const Display& d, int row, int column) { return d.cell(row - 1, column - 1); }

}  // namespace console::testing
