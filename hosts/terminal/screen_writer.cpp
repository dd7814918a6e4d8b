/*
 * Turns a grid of cells into escape sequences that bring the terminal from the last frame to the
 * new one in few bytes. The cells that look different from those shown are collected, then written
 * in an order chosen by weighing the bytes of colour changes and cursor moves. The pen, the cursor
 * and the shown cells form a model of the terminal, updated as bytes are appended. The model holds
 * only while the output is sent whole and in order and nothing else draws on the terminal; a new
 * place or grid size starts again from a cleared screen.
 */
#include "hosts/terminal/screen_writer.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>

namespace host::term {
namespace {

// Synchronized output: a terminal that supports it holds back its drawing between the two, so a
// frame appears whole.
constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

void append_number(int value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

int digits_of(int value) {
  int n = 1;
  for (; value >= 10; value /= 10) {
    ++n;
  }
  return n;
}

// "\e[<n><final>", the count left out where it is 1.
int counted_length(int n) { return n != 1 ? 3 + digits_of(n) : 3; }
// Must append as many bytes as counted_length says, or plan_move compares wrong costs: 12 and 'C'
// give the five bytes "\e[12C". The count is at least 1, since terminals take a 0 as 1.
void append_counted(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) {
    append_number(n, out);
  }
  out += final;
}

// Moving to a cell (1-based) from anywhere: "\e[H", "\e[5H" for column 1, "\e[5;17H".
int absolute_length(int row1, int column1) {
  if (column1 != 1) {
    return 4 + digits_of(row1) + digits_of(column1);
  }
  return row1 != 1 ? 3 + digits_of(row1) : 3;
}
void append_absolute(int row1, int column1, std::string& out) {
  out += "\x1b[";
  if (row1 != 1 || column1 != 1) {
    append_number(row1, out);
  }
  if (column1 != 1) {
    out += ';';
    append_number(column1, out);
  }
  out += 'H';
}

// The most line feeds written for a move down, where "\e[<n>B" costs no more.
constexpr int kMostFeeds = 3;

int utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

// A blank shows only its background, so its foreground is left out of comparisons, costs and
// colour changes.
bool is_blank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void ScreenWriter::place(int terminal_width, int terminal_height, int origin_row,
                         int origin_column) {
  if (terminal_width == terminal_width_ && terminal_height == terminal_height_ &&
      origin_row == origin_row_ && origin_column == origin_column_) {
    return;
  }
  terminal_width_ = terminal_width;
  terminal_height_ = terminal_height;
  origin_row_ = origin_row;
  origin_column_ = origin_column;
  // The old picture lies elsewhere now, so the next frame clears the screen and writes every cell.
  known_ = false;
}

// Whether the cell can be written without a colour change. A colour whose known flag is off does
// not fit, whatever value is left in it.
bool ScreenWriter::pen_fits(const Shown& cell) const {
  return pen_background_known_ && cell.background == pen_background_ &&
         (is_blank(cell.glyph) || (pen_foreground_known_ && cell.foreground == pen_foreground_));
}

bool ScreenWriter::looks_same(const Shown& a, const Shown& b) {
  return a.glyph == b.glyph && a.background == b.background &&
         (is_blank(a.glyph) || a.foreground == b.foreground);
}

// Counts what set_colours would append with the pen as it is now; the two have to test the same
// conditions.
int ScreenWriter::colours_length(const Shown& cell) const {
  const bool foreground =
      !is_blank(cell.glyph) && (!pen_foreground_known_ || pen_foreground_ != cell.foreground);
  const bool background = !pen_background_known_ || pen_background_ != cell.background;
  if (!foreground && !background) {
    return 0;
  }
  int length = 3;  // "\e[" and "m"
  if (foreground) {
    length += colour_parameters_length(cell.foreground, depth_, false);
  }
  if (background) {
    length += (foreground ? 1 : 0) + colour_parameters_length(cell.background, depth_, true);
  }
  return length;
}

// A blank leaves the pen's foreground as it was, so text in one colour with spaces in it sets that
// colour once.
void ScreenWriter::set_colours(const Shown& cell, std::string& out) {
  const bool foreground =
      !is_blank(cell.glyph) && (!pen_foreground_known_ || pen_foreground_ != cell.foreground);
  const bool background = !pen_background_known_ || pen_background_ != cell.background;
  if (!foreground && !background) {
    return;
  }
  out += "\x1b[";
  if (foreground) {
    append_colour_parameters(cell.foreground, depth_, false, out);
    pen_foreground_ = cell.foreground;
    pen_foreground_known_ = true;
  }
  if (background) {
    if (foreground) {
      out += ';';
    }
    append_colour_parameters(cell.background, depth_, true, out);
    pen_background_ = cell.background;
    pen_background_known_ = true;
  }
  out += 'm';
}

// Expects the cursor on the cell already and a glyph one column wide, as the cursor is counted on
// by one.
void ScreenWriter::write_cell(const Shown& cell, std::string& out) {
  set_colours(cell, out);
  append_utf8(cell.glyph, out);
  ++cursor_column_;
  // After the last column the terminal waits to wrap; where the next character goes then
  // differs between terminals, so the next cell is reached by an explicit move.
  if (cursor_column_ >= terminal_width_) {
    cursor_known_ = false;
  }
}

// Finds the cheapest way to a cell (0-based) without writing it; the absolute move is the price to
// beat, and the only choice while the cursor's place is unknown. In row 4, going from column 10 to
// 12 costs 7 bytes as "\e[5;13H", 4 as "\e[2C", and 2 when the cells between are ASCII in the
// pen's colours and can be written again. The target has to lie in the grid, as the cells before
// it are read from wanted.
ScreenWriter::Move ScreenWriter::plan_move(int row, int column, const std::vector<Shown>& wanted,
                                           int width) const {
  Move best;
  best.absolute = true;
  best.length = absolute_length(row + 1, column + 1);
  if (!cursor_known_) {
    return best;
  }
  // Across the rows first (line feeds never scroll here: they go down to a row of the grid),
  // then along the row.
  Move move;
  const int rows = row - cursor_row_;
  if (rows > 0) {
    // A line feed is taken to keep the column, so the terminal must not add a carriage return to
    // it. Three rows down cost 3 bytes as feeds and 4 as "\e[3B".
    move.rows = rows <= kMostFeeds ? Move::Rows::feeds : Move::Rows::down;
    move.row_count = rows;
    move.length = rows <= kMostFeeds ? rows : counted_length(rows);
  } else if (rows < 0) {
    move.rows = Move::Rows::up;
    move.row_count = -rows;
    move.length = counted_length(-rows);
  }
  const int from = cursor_column_;
  if (column == from) {
    return move.length < best.length ? move : best;
  }
  // Adds a way along the row to the cost of the row move; only a strictly shorter sum replaces the
  // best, so on a tie the earlier one stays.
  const auto consider = [&](Move::Along along, int count, int length) {
    if (move.length + length < best.length) {
      best = move;
      best.along = along;
      best.column_count = count;
      best.length += length;
    }
  };
  if (column > from) {
    consider(Move::Along::forward, column - from, counted_length(column - from));
    // Writing the cells in between again costs less when they are few and in the pen's colours.
    const int grid_row = row - origin_row_;
    const int first = from - origin_column_;
    if (first >= 0 && grid_row >= 0) {
      int gap = 0;
      bool fits = true;
      for (int c = first; c < column - origin_column_ && fits; ++c) {
        const Shown& cell = wanted[static_cast<std::size_t>(grid_row * width + c)];
        gap += utf8_length(cell.glyph);
        // Stops once a cell needs other colours or the bytes reach the best so far, which keeps
        // the loop short on wide gaps.
        fits = pen_fits(cell) && move.length + gap < best.length;
      }
      if (fits) {
        consider(Move::Along::rewrite, column - from, gap);
      }
    }
  } else {
    consider(Move::Along::back, from - column, counted_length(from - column));
  }
  consider(column == 0 ? Move::Along::home : Move::Along::home_forward, column,
           column == 0 ? 1 : 1 + counted_length(column));
  // The column in this sequence is 1-based: column 3 is "\e[4G", 4 bytes, against 5 for a carriage
  // return and "\e[3C".
  consider(Move::Along::column, column + 1, column == 0 ? 3 : 3 + digits_of(column + 1));
  return best;
}

void ScreenWriter::move_to(int row, int column, const std::vector<Shown>& wanted, int width,
                           std::string& out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
    return;
  }
  const Move move = plan_move(row, column, wanted, width);
  if (move.absolute) {
    append_absolute(row + 1, column + 1, out);
  } else {
    switch (move.rows) {
      case Move::Rows::none:
        break;
      case Move::Rows::feeds:
        out.append(static_cast<std::size_t>(move.row_count), '\n');
        break;
      case Move::Rows::up:
        append_counted(move.row_count, 'A', out);
        break;
      case Move::Rows::down:
        append_counted(move.row_count, 'B', out);
        break;
    }
    switch (move.along) {
      case Move::Along::none:
        break;
      case Move::Along::forward:
        append_counted(move.column_count, 'C', out);
        break;
      case Move::Along::back:
        append_counted(move.column_count, 'D', out);
        break;
      case Move::Along::rewrite: {
        // The row is already the new one, but cursor_column_ still holds the column before the
        // move. A cell here that is still pending gets its final look early and is written again
        // in its turn.
        const std::size_t at = static_cast<std::size_t>((row - origin_row_) * width) +
                               static_cast<std::size_t>(cursor_column_ - origin_column_);
        for (int c = 0; c < move.column_count; ++c) {
          append_utf8(wanted[at + static_cast<std::size_t>(c)].glyph, out);
        }
        break;
      }
      case Move::Along::home:
        out += '\r';
        break;
      case Move::Along::home_forward:
        out += '\r';
        append_counted(move.column_count, 'C', out);
        break;
      case Move::Along::column:
        out += "\x1b[";
        if (move.column_count != 1) {
          append_number(move.column_count, out);
        }
        out += 'G';
        break;
    }
  }
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

namespace {

// The key of both colours of a cell that is not blank.
std::uint64_t pen_key(std::uint32_t foreground, std::uint32_t background) {
  return (std::uint64_t{background} << 32) | foreground;
}

}  // namespace

// Writes the cells of pending_ one a pass and brings shown_ up to date with them. The lists hold
// indexes into pending_, not into the grid; a blank goes only into the background list, since any
// foreground fits it. pending_ has to be in ascending order, for the binary search and for the
// reading order.
void ScreenWriter::write_changed(const std::vector<Shown>& wanted, int width, std::string& out) {
  const auto count = static_cast<int>(pending_.size());
  CellList* const lists[] = {&by_pen_, &by_background_, &by_foreground_};
  for (CellList* list : lists) {
    list->entries.clear();
  }
  for (int k = 0; k < count; ++k) {
    const Shown& cell = wanted[static_cast<std::size_t>(pending_[static_cast<std::size_t>(k)])];
    const bool blank = is_blank(cell.glyph);
    by_background_.entries.emplace_back(cell.background, k);
    if (!blank) {
      by_pen_.entries.emplace_back(pen_key(cell.foreground, cell.background), k);
      by_foreground_.entries.emplace_back(cell.foreground, k);
    }
  }
  // Slot l of a cell's four is its place in list l, or -1 when that list leaves it out, as with a
  // blank.
  places_.assign(static_cast<std::size_t>(count) * 4, -1);
  for (int l = 0; l < 3; ++l) {
    lists[l]->sort(places_, l);
  }
  // The unwritten cells in reading order.
  all_.next.resize(static_cast<std::size_t>(count) + 1);
  // A cell that points to itself is unwritten, a written one points to its successor. The extra
  // entry at count is not marked written, so a search that finds nothing ends there.
  for (int k = 0; k <= count; ++k) {
    all_.next[static_cast<std::size_t>(k)] = k;
  }

  // The ranges of the cells that the pen's colours fit, looked up again when they change.
  std::pair<int, int> same_pen{0, 0};
  std::pair<int, int> same_background{0, 0};
  std::pair<int, int> same_foreground{0, 0};
  bool ranges_known = false;
  std::uint32_t ranges_foreground = 0;
  std::uint32_t ranges_background = 0;
  // Where to look from in reading order: after the cell last written (the cursor follows it).
  int from = 0;
  if (cursor_known_) {
    // The clamp lets a cursor past the grid's right edge count as the start of the next row. In a
    // grid 80 wide, row 2 and column 5 give 165, and the search starts at the first pending cell
    // from there on.
    const int at =
        (cursor_row_ - origin_row_) * width + std::clamp(cursor_column_ - origin_column_, 0, width);
    from =
        static_cast<int>(std::lower_bound(pending_.begin(), pending_.end(), at) - pending_.begin());
  }
  for (int written = 0; written < count; ++written) {
    if (!ranges_known || ranges_foreground != pen_foreground_ ||
        ranges_background != pen_background_) {
      ranges_known = true;
      ranges_foreground = pen_foreground_;
      ranges_background = pen_background_;
      same_pen = by_pen_.range(pen_key(pen_foreground_, pen_background_));
      same_background = by_background_.range(pen_background_);
      same_foreground = by_foreground_.range(pen_foreground_);
    }
    // The next cell in reading order; when the pen's colours do not fit it, also the next (from
    // the cursor on, else from the start) that they fit, both or one: the one that costs the
    // fewest bytes is written. (Looking at every cell left saves a few bytes more at many times
    // the work.)
    int best = all_.first_unwritten(std::min(from, count));
    // Nothing is left after the cursor, so the search wraps to the top; it finds a cell, as fewer
    // than count are written.
    if (best >= count) {
      best = all_.first_unwritten(0);
    }
    const auto length_of = [&](int k) {
      const int i = pending_[static_cast<std::size_t>(k)];
      return colours_length(wanted[static_cast<std::size_t>(i)]) +
             plan_move(origin_row_ + i / width, origin_column_ + i % width, wanted, width).length;
    };
    if (!pen_fits(wanted[static_cast<std::size_t>(pending_[static_cast<std::size_t>(best)])])) {
      int candidates[3] = {-1, -1, -1};
      if (pen_background_known_) {
        if (pen_foreground_known_) {
          candidates[0] = by_pen_.first_from(same_pen.first, same_pen.second, from);
        }
        candidates[1] =
            by_background_.first_from(same_background.first, same_background.second, from);
      }
      if (pen_foreground_known_) {
        candidates[2] =
            by_foreground_.first_from(same_foreground.first, same_foreground.second, from);
      }
      int best_length = length_of(best);
      for (int c = 0; c < 3; ++c) {
        const int k = candidates[c];
        // The same cell can come from more than one list and is priced once. On equal cost the
        // next cell in reading order stays.
        if (k < 0 || k == best || std::find(candidates, candidates + c, k) != candidates + c) {
          continue;
        }
        if (const int length = length_of(k); length < best_length) {
          best = k;
          best_length = length;
        }
      }
    }
    const int i = pending_[static_cast<std::size_t>(best)];
    // The move has to come before the new colours: plan_move offers a rewrite only over cells that
    // fit the pen as it is now, and length_of added the costs on that footing.
    move_to(origin_row_ + i / width, origin_column_ + i % width, wanted, width, out);
    write_cell(wanted[static_cast<std::size_t>(i)], out);
    shown_[static_cast<std::size_t>(i)] = wanted[static_cast<std::size_t>(i)];
    all_.next[static_cast<std::size_t>(best)] = best + 1;
    for (int l = 0; l < 3; ++l) {
      const int place = places_[static_cast<std::size_t>(best) * 4 + static_cast<std::size_t>(l)];
      if (place >= 0) {
        lists[l]->next[static_cast<std::size_t>(place)] = place + 1;
      }
    }
    from = best + 1;
  }
}

void ScreenWriter::frame(const std::vector<TermCell>& cells, int width, int height,
                         std::optional<CellPosition> cursor, std::string& out) {
  std::vector<Shown>& wanted = wanted_;
  wanted.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TermCell& cell = cells[i];
    // Control codes would act instead of showing; the caller gives glyphs, a stray one a blank.
    const char32_t glyph = cell.glyph < 0x20 || cell.glyph == 0x7F ? U' ' : cell.glyph;
    // Colours are compared as codes at the terminal's depth, so two that share a code there count
    // as no change.
    wanted[i] = {glyph, colour_code(cell.foreground, depth_), colour_code(cell.background, depth_)};
    // A half block whose halves come out in one colour is a blank, which costs fewer bytes.
    if (glyph == U'▀' && wanted[i].foreground == wanted[i].background) {
      wanted[i].glyph = U' ';
    }
  }

  std::string body;
  const bool full = !known_ || width != grid_width_ || shown_.size() != cells.size();
  if (full) {
    // Default colours, then the whole screen blank: what lies outside the grid stays so.
    body += "\x1b[0m\x1b[2J";
    // The reset leaves the terminal's own default colours, which the pen cannot name, so both
    // count as unknown until a cell sets them.
    pen_foreground_known_ = pen_background_known_ = false;
    cursor_known_ = false;
    shown_ = wanted;
    grid_width_ = width;
    known_ = true;
  }
  pending_.clear();
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count && i < wanted.size(); ++i) {
    if (full || !looks_same(shown_[i], wanted[i])) {
      pending_.push_back(static_cast<int>(i));
    }
  }
  if (!pending_.empty() && cursor_visible_ == true) {
    body += "\x1b[?25l";  // the cursor would jump along with the writing
    cursor_visible_ = false;
  }
  write_changed(wanted, width, body);
  if (cursor) {
    std::string place;
    move_to(origin_row_ + cursor->row, origin_column_ + cursor->column, wanted, width, place);
    if (!body.empty() || !place.empty() || cursor_visible_ != true) {
      body += place;
      if (cursor_visible_ != true) {
        body += "\x1b[?25h";
        cursor_visible_ = true;
      }
    }
  } else if (cursor_visible_ != false) {
    body += "\x1b[?25l";
    cursor_visible_ = false;
  }
  // An unchanged frame sends nothing, not even the marks of an update.
  if (body.empty()) {
    return;
  }
  out += kBeginUpdate;
  out += body;
  out += kEndUpdate;
}

}  // namespace host::term
