#include "hosts/terminal/screen_writer.h"

#include <charconv>

namespace host::term {
namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

void append_number(int value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// "\e[<n><final>", the count left out where it is 1.
std::string counted(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) {
    append_number(n, s);
  }
  s += final;
  return s;
}

// Moving to a cell (1-based) from anywhere: "\e[H", "\e[5H" for column 1, "\e[5;17H".
std::string absolute_move(int row1, int column1) {
  std::string s = "\x1b[";
  if (row1 != 1 || column1 != 1) {
    append_number(row1, s);
  }
  if (column1 != 1) {
    s += ';';
    append_number(column1, s);
  }
  s += 'H';
  return s;
}

int utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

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
  known_ = false;
}

bool ScreenWriter::pen_fits(const Shown& cell) const {
  return pen_background_known_ && cell.background == pen_background_ &&
         (is_blank(cell.glyph) || (pen_foreground_known_ && cell.foreground == pen_foreground_));
}

bool ScreenWriter::looks_same(const Shown& a, const Shown& b) {
  return a.glyph == b.glyph && a.background == b.background &&
         (is_blank(a.glyph) || a.foreground == b.foreground);
}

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

void ScreenWriter::move_to(int row, int column, const std::vector<Shown>& wanted, int width,
                           std::string& out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
    return;
  }
  std::string best = absolute_move(row + 1, column + 1);
  if (cursor_known_ && cursor_row_ == row) {
    if (column > cursor_column_) {
      const std::string forward = counted(column - cursor_column_, 'C');
      if (forward.size() < best.size()) {
        best = forward;
      }
      // Writing the cells in between again costs less when they are few and in the pen's colours.
      const int grid_row = row - origin_row_;
      const int first = cursor_column_ - origin_column_;
      if (first >= 0 && grid_row >= 0) {
        std::string gap;
        bool fits = true;
        for (int c = first; c < column - origin_column_ && fits; ++c) {
          const Shown& cell = wanted[static_cast<std::size_t>(grid_row * width + c)];
          fits = pen_fits(cell);
          fits =
              fits && gap.size() + static_cast<std::size_t>(utf8_length(cell.glyph)) < best.size();
          append_utf8(cell.glyph, gap);
        }
        if (fits && gap.size() < best.size()) {
          best = gap;
        }
      }
    } else {
      const std::string back = counted(cursor_column_ - column, 'D');
      if (back.size() < best.size()) {
        best = back;
      }
    }
  } else if (cursor_known_ && row == cursor_row_ + 1 && column == 0) {
    best = "\r\n";  // never on the last row, where a line feed would scroll
  }
  out += best;
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenWriter::frame(const std::vector<TermCell>& cells, int width, int height,
                         std::optional<CellPosition> cursor, std::string& out) {
  std::vector<Shown>& wanted = wanted_;
  wanted.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TermCell& cell = cells[i];
    // Control codes would act instead of showing; the caller gives glyphs, a stray one a blank.
    const char32_t glyph = cell.glyph < 0x20 || cell.glyph == 0x7F ? U' ' : cell.glyph;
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
    pen_foreground_known_ = pen_background_known_ = false;
    cursor_known_ = false;
    shown_ = wanted;
    grid_width_ = width;
    known_ = true;
  }
  // The changed cells go by colours: all that the colours in force can write, in reading order,
  // then the first cell left sets new colours, and so on. A colour escape costs more than most
  // moves, so this saves bytes wherever a frame mixes colours.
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
  const auto write_at = [&](int i) {
    move_to(origin_row_ + i / width, origin_column_ + i % width, wanted, width, body);
    write_cell(wanted[static_cast<std::size_t>(i)], body);
    shown_[static_cast<std::size_t>(i)] = wanted[static_cast<std::size_t>(i)];
  };
  while (!pending_.empty()) {
    rest_.clear();
    for (const int i : pending_) {
      if (pen_fits(wanted[static_cast<std::size_t>(i)])) {
        write_at(i);
      } else {
        rest_.push_back(i);
      }
    }
    if (!rest_.empty()) {
      write_at(rest_.front());
      rest_.erase(rest_.begin());
    }
    pending_.swap(rest_);
  }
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
  if (body.empty()) {
    return;
  }
  out += kBeginUpdate;
  out += body;
  out += kEndUpdate;
}

}  // namespace host::term
