#include "promo/colour_text.h"

#include <string>

#include "console/console.h"

namespace promo {
namespace {

constexpr int kFirstRow = 8;
constexpr int kRowsPerPage = 16;
constexpr int kFirstColumn = 3;
// Columns 3 to 78: the width of the text box that a page blanks.
constexpr int kBlankWidth = 76;

// A hexadecimal digit's value; 0 for any other byte.
int hex_value(char c) {
  const int value = console::digit_value(c);
  return value < 16 ? value : 0;
}

}  // namespace

int escape_colour(std::string_view digit) {
  const int value = digit.empty() ? 0 : hex_value(digit.front());
  return value == 0 ? 15 : value;
}

void print_colour_line(std::string_view line) {
  std::string_view rest = line;
  std::size_t escape = rest.find(kColourEscape);
  while (escape != std::string_view::npos) {
    console::print_text(rest.substr(0, escape));
    // Exactly one byte after the escape is its digit, whatever that byte is.
    const std::string_view digit = rest.substr(escape + 1, 1);
    console::set_color(escape_colour(digit));
    rest = rest.substr(escape + 1 + digit.size());
    escape = rest.find(kColourEscape);
  }
  console::print_text(rest);
}

void draw_text_page(const std::vector<Text>& text_table, std::int16_t last_index,
                    std::int16_t page_top) {
  static const std::string kBlankRow(kBlankWidth, ' ');
  console::set_color(15);
  for (int i = 0; i < kRowsPerPage; ++i) {
    console::locate(kFirstRow + i, kFirstColumn);
    console::print_text(kBlankRow);
    if (page_top + i > last_index) {
      return;
    }
    console::locate(kFirstRow + i, kFirstColumn);
    print_colour_line(text_table[static_cast<std::size_t>(page_top + i)]);
  }
}

}  // namespace promo
