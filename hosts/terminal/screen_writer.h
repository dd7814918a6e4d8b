// The terminal's screen as a grid of cells, and few bytes that turn what it shows into a new
// grid: only changed cells are rewritten, each next the one that costs the fewest bytes from
// where the last left the cursor and its colours, the cursor is moved by the shortest escape or
// control (or by rewriting a short gap), colours are set only when they change, and each frame is
// one synchronized update (DEC mode 2026), so a terminal that knows the mode never shows half a
// frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/cell_list.h"
#include "hosts/terminal/colours.h"

namespace host::term {

struct TermCell {
  char32_t glyph = U' ';
  std::uint32_t foreground = 0xAAAAAA;  // 0xRRGGBB
  std::uint32_t background = 0;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// A cell of a grid, 0-based.
struct CellPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// Whether a glyph shows only its background (its foreground colour cannot be seen).
bool is_blank(char32_t glyph);

class ScreenWriter {
 public:
  explicit ScreenWriter(ColourDepth depth) : depth_(depth) {}

  ColourDepth depth() const { return depth_; }

  // The terminal's size and where the grid's top left cell sits on it (0-based). When they change,
  // the next frame clears the screen and writes every cell.
  void place(int terminal_width, int terminal_height, int origin_row, int origin_column);
  // The screen's content is unknown (another picture was drawn over it): the next frame clears it
  // and writes every cell, and sets the cursor's visibility again.
  void invalidate() {
    known_ = false;
    cursor_visible_.reset();
  }

  // Appends the bytes that make the screen show the grid (width x height cells, rows from the
  // top) and the cursor at its cell or hidden; nothing when the screen shows them already.
  void frame(const std::vector<TermCell>& cells, int width, int height,
             std::optional<CellPosition> cursor, std::string& out);

 private:
  struct Shown {
    char32_t glyph = U' ';
    std::uint32_t foreground = 0;  // colour codes
    std::uint32_t background = 0;
  };
  // A way to move the cursor: an absolute move, or a move across rows (line feeds, up, down)
  // followed by one along the row (forward, back, rewriting the cells in between, carriage
  // return, carriage return and forward, to a column).
  struct Move {
    enum class Rows : std::uint8_t { none, feeds, up, down };
    enum class Along : std::uint8_t { none, forward, back, rewrite, home, home_forward, column };
    bool absolute = false;
    Rows rows = Rows::none;
    int row_count = 0;
    Along along = Along::none;
    int column_count = 0;
    int length = 0;  // bytes
  };
  static bool looks_same(const Shown& a, const Shown& b);
  // Whether the colours in force write the cell as it should look.
  bool pen_fits(const Shown& cell) const;
  // The shortest move to a cell of the terminal (its bytes), and the move made.
  Move plan_move(int row, int column, const std::vector<Shown>& wanted, int width) const;
  void move_to(int row, int column, const std::vector<Shown>& wanted, int width, std::string& out);
  // The bytes that set the colours for a cell.
  int colours_length(const Shown& cell) const;
  void write_cell(const Shown& cell, std::string& out);
  void set_colours(const Shown& cell, std::string& out);
  // Writes the changed cells (pending_), one after the other by the fewest bytes each.
  void write_changed(const std::vector<Shown>& wanted, int width, std::string& out);

  ColourDepth depth_;
  int terminal_width_ = 80;
  int terminal_height_ = 25;
  int origin_row_ = 0;
  int origin_column_ = 0;
  bool known_ = false;
  int grid_width_ = 0;
  std::vector<Shown> shown_;
  // The terminal's cursor (terminal coordinates), when known, and its visibility as last set.
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::optional<bool> cursor_visible_;
  // The colours last set (colour codes), each when known.
  bool pen_foreground_known_ = false;
  bool pen_background_known_ = false;
  std::uint32_t pen_foreground_ = 0;
  std::uint32_t pen_background_ = 0;
  // The frame being written, its changed cells, and those listed by colours (by both colours,
  // blanks by background alone; by background; by foreground), kept to reuse their storage.
  std::vector<Shown> wanted_;
  std::vector<int> pending_;
  CellList all_;  // (only its skips: the changed cells in reading order)
  CellList by_pen_;
  CellList by_background_;
  CellList by_foreground_;
  std::vector<int> places_;  // per changed cell and list: its place there, or -1
};

// Appends the UTF-8 form of a code point.
void append_utf8(char32_t code_point, std::string& out);

}  // namespace host::term
