// Helpers for tests: a small model of a terminal screen that takes the bytes a program writes (or
// a pane's contents as a terminal multiplexer prints them with their colour escapes) and keeps
// the cells with their glyphs and colours, the cursor and its visibility. It knows what the
// terminal host writes: cursor moves (absolute and relative, carriage return, line feed without
// a carriage return), colour escapes in the 24-bit, 256 and 16 colour forms,
// clearing, cursor visibility, UTF-8 text with automatic wrap; other escapes are skipped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing {

// A cell colour that no escape has set: the terminal's own.
inline constexpr std::uint32_t kDefaultColour = 0xFF000000;

struct ModelCell {
  char32_t glyph = U' ';
  std::uint32_t foreground = kDefaultColour;
  std::uint32_t background = kDefaultColour;
};

// The 16 colours as the VGA shows them, by ANSI colour index (0 black, 1 red, 4 blue, ...).
inline std::uint32_t ansi_colour(int index) {
  constexpr std::uint32_t kColours[16] = {
      0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
      0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  return kColours[index & 15];
}

// The xterm 256-colour palette's colour of an index.
inline std::uint32_t palette256_colour(int index) {
  if (index < 16) {
    return ansi_colour(index);
  }
  if (index >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

class TerminalModel {
 public:
  TerminalModel(int width, int height)
      : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const ModelCell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * width_ + column)];
  }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_ < width_ ? column_ : width_ - 1; }
  bool cursor_visible() const { return cursor_visible_; }
  // Bytes or escapes the model did not know.
  const std::vector<std::string>& unknown() const { return unknown_; }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = escape(bytes, i);
      } else if (byte == '\r') {
        column_ = 0;
        ++i;
      } else if (byte == '\n') {
        line_feed();
        ++i;
      } else if (byte < 0x20) {
        unknown_.push_back(std::string(1, static_cast<char>(byte)));
        ++i;
      } else {
        put(decode(bytes, i));
      }
    }
  }

  // A pane printed line by line ("capture-pane -e -p"): each line starts at column 1 of its row.
  void feed_lines(std::string_view text) {
    int row = 0;
    std::size_t start = 0;
    while (start < text.size() && row < height_) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        end = text.size();
      }
      row_ = row;
      column_ = 0;
      feed(text.substr(start, end - start));
      start = end + 1;
      ++row;
    }
  }

 private:
  static char32_t decode(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3   ? lead & 0x07u
                 : extra == 2 ? lead & 0x0Fu
                 : extra == 1 ? lead & 0x1Fu
                              : lead;
    for (; extra > 0 && i < s.size(); --extra) {
      c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return c;
  }

  void line_feed() {
    if (row_ + 1 < height_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + width_);
    cells_.resize(static_cast<std::size_t>(width_ * height_), blank());
  }

  ModelCell blank() const { return {U' ', foreground_, background_}; }

  void put(char32_t glyph) {
    if (column_ >= width_) {  // the wrap that waited after the last column
      column_ = 0;
      line_feed();
    }
    cells_[static_cast<std::size_t>(row_ * width_ + column_)] = {glyph, foreground_, background_};
    ++column_;
  }

  std::size_t escape(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size()) {
      return s.size();
    }
    const char kind = s[i + 1];
    if (kind == '_' || kind == 'P' || kind == ']') {  // strings up to ESC \ (images and the like)
      const std::size_t end = s.find("\x1b\\", i + 2);
      return end == std::string_view::npos ? s.size() : end + 2;
    }
    if (kind != '[') {
      unknown_.push_back(std::string(s.substr(i, 2)));
      return i + 2;
    }
    std::size_t j = i + 2;
    while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
           static_cast<unsigned char>(s[j]) <= 0x3F) {
      ++j;
    }
    if (j >= s.size()) {
      return s.size();
    }
    const std::string parameters(s.substr(i + 2, j - i - 2));
    control(parameters, s[j]);
    return j + 1;
  }

  static std::vector<int> numbers(const std::string& p) {
    std::vector<int> n;
    std::size_t start = 0;
    while (start <= p.size()) {
      std::size_t end = p.find(';', start);
      if (end == std::string::npos) {
        end = p.size();
      }
      n.push_back(end > start ? std::stoi(p.substr(start, end - start)) : 0);
      start = end + 1;
    }
    return n;
  }

  void control(const std::string& p, char final) {
    if (!p.empty() && p[0] == '?') {
      const int mode = std::stoi(p.substr(1));
      if (mode == 25) {
        cursor_visible_ = final == 'h';
      }
      return;  // synchronized updates, the alternate screen: nothing to keep
    }
    const std::vector<int> n = numbers(p);
    const int first = n[0] == 0 ? 1 : n[0];
    switch (final) {
      case 'H':
        row_ = std::min(first, height_) - 1;
        column_ = std::min(n.size() > 1 && n[1] > 0 ? n[1] : 1, width_) - 1;
        return;
      case 'A':
        row_ = std::max(row_ - first, 0);
        column_ = std::min(column_, width_ - 1);
        return;
      case 'B':
        row_ = std::min(row_ + first, height_ - 1);
        column_ = std::min(column_, width_ - 1);
        return;
      case 'C':
        column_ = std::min(column_ + first, width_ - 1);
        return;
      case 'G':
        column_ = std::min(first, width_) - 1;
        return;
      case 'D':
        column_ = std::max(std::min(column_, width_ - 1) - first, 0);
        return;
      case 'J':
        if (n[0] == 2) {
          std::fill(cells_.begin(), cells_.end(), blank());
        } else {
          unknown_.push_back("J" + p);
        }
        return;
      case 'm':
        colours(n);
        return;
      default:
        unknown_.push_back(p + final);
        return;
    }
  }

  void colours(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      const int v = n[k];
      if (v == 0) {
        foreground_ = background_ = kDefaultColour;
      } else if ((v == 38 || v == 48) && k + 1 < n.size()) {
        std::uint32_t colour = kDefaultColour;
        if (n[k + 1] == 2 && k + 4 < n.size()) {
          colour = static_cast<std::uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
          k += 4;
        } else if (n[k + 1] == 5 && k + 2 < n.size()) {
          colour = palette256_colour(n[k + 2]);
          k += 2;
        }
        (v == 38 ? foreground_ : background_) = colour;
      } else if (v >= 30 && v <= 37) {
        foreground_ = ansi_colour(v - 30);
      } else if (v >= 90 && v <= 97) {
        foreground_ = ansi_colour(v - 90 + 8);
      } else if (v >= 40 && v <= 47) {
        background_ = ansi_colour(v - 40);
      } else if (v >= 100 && v <= 107) {
        background_ = ansi_colour(v - 100 + 8);
      } else if (v == 39) {
        foreground_ = kDefaultColour;
      } else if (v == 49) {
        background_ = kDefaultColour;
      } else {
        unknown_.push_back("m" + std::to_string(v));
      }
    }
  }

  int width_;
  int height_;
  std::vector<ModelCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool cursor_visible_ = true;
  std::uint32_t foreground_ = kDefaultColour;
  std::uint32_t background_ = kDefaultColour;
  std::vector<std::string> unknown_;
};

}  // namespace testing
