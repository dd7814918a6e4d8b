// The colour-escape renderer on the 640x200 screen, read back from the pixels.
#include "promo/colour_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "hosts/headless/headless_host.h"
#include "testing/console_state.h"
#include "testing/screen.h"

using console::operator""_cp;
using testing::coloured_text;

namespace {

// Runs the calls in 640x200 and returns the display they left.
pc::Display run_in_640x200(const std::function<void()>& calls) {
  host::headless::HeadlessHost host;
  pc::Display shown;
  host.run([&] {
    console::set_screen_mode(8);
    calls();
    shown = ::testing::console_display();
  });
  return shown;
}

struct LineCase {
  const char* name;
  std::string line;
  const char* shown;  // row 1 from column 1, after a plain "x" that shows the colour left over
};

TEST(PrintColourLine, EscapesAndTheColourTheyLeave) {
  const LineCase cases[] = {
      {"the escape takes one byte, hex or not", "°3cii-kram"_cp.str(), "{3}cii-kramx"},
      {"upper and lower case digits", "°2a°Bb°2c°bd"_cp.str(), "{2}a{B}b{2}c{B}dx"},
      {"zero selects white", "°2a°0b"_cp.str(), "{2}a{F}bx"},
      {"a letter past f selects white", "°2a°gb"_cp.str(), "{2}a{F}bx"},
      {"a space digit is consumed", "°2a° b"_cp.str(), "{2}a{F}bx"},
      {"an escape as the last byte", "°2a°"_cp.str(), "{2}a{F}x"},
      {"a second escape is the digit", "°2a"_cp.str() + "\xF8\xF8" + "3", "{2}a{F}3x"},
      {"no escape keeps the colour in effect", "plain", "{D}plainx"},
      {"an empty line", "", "{D}x"},
  };
  for (const LineCase& c : cases) {
    const pc::Display d = run_in_640x200([&] {
      console::set_color(13);
      console::locate(1, 1);
      promo::print_colour_line(c.line);
      console::print_text("x");
    });
    EXPECT_EQ(coloured_text(d, 1), c.shown) << c.name;
  }
}

TEST(PrintColourLine, EachRunIsOnePrint) {
  // The second run, six characters from column 77, would pass column 80 and fits a row, so the
  // console starts it on the next row.
  const pc::Display d = run_in_640x200([] {
    console::locate(1, 75);
    promo::print_colour_line("ab°2cdefgh"_cp);
  });
  EXPECT_EQ(coloured_text(d, 1), std::string(74, ' ') + "{F}ab");
  EXPECT_EQ(coloured_text(d, 2), "{2}cdefgh");
}

TEST(EscapeColour, DigitTable) {
  const std::pair<const char*, int> cases[] = {{"1", 1},  {"7", 7},  {"9", 9},  {"a", 10},
                                               {"A", 10}, {"f", 15}, {"F", 15}, {"0", 15},
                                               {"g", 15}, {"G", 15}, {"", 15},  {"\xF8", 15}};
  for (auto [digit, colour] : cases) {
    EXPECT_EQ(promo::escape_colour(digit), colour) << digit;
  }
}

// A box background in colour 9 that the page must blank over columns 3 to 78 only.
void paint_box() {
  console::draw_line(0, 56, 639, 183, 9, console::Shape::filled_box);
  console::set_color(4);
}

TEST(DrawTextPage, BlanksEachRowThenPrintsFromColumnThree) {
  const std::vector<console::Text> table = {"°6one"_cp.str(), "two", "", "°3x°"_cp.str(), "last"};
  const pc::Display d = run_in_640x200([&] {
    paint_box();
    promo::draw_text_page(table, 4, 0);
  });
  const char* const rows[] = {"{6}one", "{6}two", "", "{3}x", "{F}last"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(coloured_text(d, 8 + i, 3, 78), rows[i]) << "row " << 8 + i;
  }
  // The row past the table is blanked; the rows below it and the columns outside 3-78 keep
  // what they had.
  EXPECT_EQ(coloured_text(d, 13, 3, 78), "");
  for (int row = 14; row <= 23; ++row) {
    std::string full_blocks = "{9}";
    for (int i = 0; i < 76; ++i) {
      full_blocks += "█";
    }
    EXPECT_EQ(coloured_text(d, row, 3, 78), full_blocks) << "row " << row;
  }
  for (int row = 8; row <= 23; ++row) {
    for (int x : {0, 15, 632, 639}) {
      EXPECT_EQ(d.pixel(x, row * 8 - 4), 9) << x << "," << row;
    }
  }
}

TEST(DrawTextPage, StartsWhiteAndShowsSixteenRowsFromPageTop) {
  std::vector<console::Text> table(40);
  for (int i = 0; i < 40; ++i) {
    table[static_cast<std::size_t>(i)] = "#" + std::to_string(i);
  }
  const pc::Display d = run_in_640x200([&] {
    paint_box();
    promo::draw_text_page(table, 39, 16);
  });
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(coloured_text(d, 8 + i, 3, 78), "{F}#" + std::to_string(16 + i));
  }
}

}  // namespace
