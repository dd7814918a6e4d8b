// Where a picture in half blocks is drawn: the whole terminal, or in a terminal larger than any
// picture can use, the centred part of it where every pixel of the largest graphics picture
// (640x480) has a half cell of its own. Cells beyond that would only repeat pixels, so what the
// host allocates and writes per frame stays bounded whatever size a terminal reports.
#pragma once

namespace host::term {

struct BlockArea {
  int columns = 0;
  int rows = 0;
  int top = 0;  // the area's first row and column in the terminal, 0-based
  int left = 0;
  friend bool operator==(const BlockArea&, const BlockArea&) = default;
};

// 640 columns and 240 rows of two pixels each, and a row for the status line under them.
inline constexpr int kMaxBlockColumns = 640;
inline constexpr int kMaxBlockRows = 241;

constexpr BlockArea half_block_area(int terminal_columns, int terminal_rows) {
  BlockArea area;
  area.columns = terminal_columns < kMaxBlockColumns ? terminal_columns : kMaxBlockColumns;
  area.rows = terminal_rows < kMaxBlockRows ? terminal_rows : kMaxBlockRows;
  area.left = (terminal_columns - area.columns) / 2;
  area.top = (terminal_rows - area.rows) / 2;
  return area;
}

}  // namespace host::term
