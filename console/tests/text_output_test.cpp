// Printing rules of the text screen: wrap, pending line end, scrolling, colours.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/detail/machine.h"
#include "hosts/headless/headless_host.h"
#include "testing/screen.h"

namespace console {
namespace {

using ::testing::cell_at;
using ::testing::row_text;

std::string blank_row() { return std::string(80, ' '); }

// host_ lives as long as the test, so the reference run() hands back stays valid after the program
// is over. Checks on machine() mostly sit inside the body, where they see the state between two
// calls.
class TextOutput : public ::testing::Test {
 protected:
  // Runs body as a program and returns the display it left.
  const pc::Display& run(const std::function<void()>& body) {
    result_ = host_.run(body);
    return host_.display();
  }
  host::headless::HeadlessHost host_;
  RunResult result_;
};

TEST_F(TextOutput, TextEndingInBottomRightCellDoesNotScrollUntilNextPrint) {
  // Both lengths put their last character in row 25, column 80: 80 characters start at column 1,
  // and a single one starts at column 80. Neither meets the fresh-row rule, since 1 + 80 - 1 and
  // 80 + 1 - 1 are both exactly 80.
  for (const int length : {80, 1}) {
    const pc::Display& d = run([length] {
      locate(1, 1);
      print_text("top");
      locate(25, 81 - length);
      print_text(std::string(static_cast<std::size_t>(length), 'x'));
      EXPECT_TRUE(machine().pending_line_end);
      EXPECT_EQ(row_text(machine().display, 1).substr(0, 3), "top");
      print_text("y");  // no locate: the pending line end scrolls first
    });
    // The one scroll, made by the "y", moved the blank row 2 up over "top" and the x's from row 25
    // to row 24.
    EXPECT_EQ(row_text(d, 1), blank_row()) << "length " << length;
    std::string bottom(80, ' ');
    bottom.replace(static_cast<std::size_t>(80 - length), static_cast<std::size_t>(length),
                   static_cast<std::size_t>(length), 'x');
    EXPECT_EQ(row_text(d, 24), bottom);
    EXPECT_EQ(row_text(d, 25), testing::padded("y"));
  }
}

// The "x" in the corner sets the pending line end. If locate left it set, the "y" would scroll
// first and the "x" would end up on row 24 instead of sharing row 25.
TEST_F(TextOutput, LocateClearsThePendingLineEnd) {
  const pc::Display& d = run([] {
    locate(25, 80);
    print_text("x");
    locate(25, 1);
    print_text("y");
  });
  EXPECT_EQ(row_text(d, 25), testing::padded("y", 79) + "x");
}

// "abcde" at column 78 would end at 78 + 5 - 1 = 82, past 80, so a line end comes first and row 1
// stays blank. The 81 z's can't fit on any row, so they start in place: three in columns 78 to 80,
// the other 78 on row 6.
TEST_F(TextOutput, TextThatDoesNotFitStartsOnAFreshRowUnlessLongerThanARow) {
  const pc::Display& d = run([] {
    locate(1, 78);
    print_text("abcde");
    locate(5, 78);
    print_text(std::string(81, 'z'));
  });
  EXPECT_EQ(row_text(d, 1), blank_row());
  EXPECT_EQ(row_text(d, 2).substr(0, 6), "abcde ");
  EXPECT_EQ(row_text(d, 5).substr(77), "zzz");
  EXPECT_EQ(row_text(d, 6), std::string(78, 'z') + "  ");
}

TEST_F(TextOutput, WrapOnTheLastRowScrollsMidText) {
  const pc::Display& d = run([] {
    locate(25, 79);
    print_text("abcd");  // fits no row start rule: 4 > 2 columns left, so a line end comes first
    locate(25, 80);
    print_text(std::string(81, 'q'));  // longer than a row: written where it stands
  });
  // Two scrolls happened: the line end before "abcd", and the wrap after the first q at column 80.
  // The row left blank by "abcd" went from 25 to 23, and "abcd" with that q moved to 24.
  EXPECT_EQ(row_text(d, 23), blank_row());
  EXPECT_EQ(row_text(d, 24), testing::padded("abcd", 79) + "q");
  EXPECT_EQ(row_text(d, 25), std::string(80, 'q'));
  // The other 80 q's fill row 25 exactly, so the last one leaves its wrap pending and there is no
  // third scroll.
  EXPECT_TRUE(machine().pending_line_end);
}

TEST_F(TextOutput, ControlCodesShowGlyphsAndMoveNothing) {
  const pc::Display& d = run([] {
    locate(3, 10);
    // The "!" also ends the last hex escape; a character that is a hex digit would be read as part
    // of it.
    print_text("\x07\x0A\x0D!");
  });
  EXPECT_EQ(cell_at(d, 3, 10).code, 7);
  EXPECT_EQ(cell_at(d, 3, 11).code, 10);
  EXPECT_EQ(cell_at(d, 3, 12).code, 13);
  EXPECT_EQ(cell_at(d, 3, 13).code, '!');
}

// Only the second line end scrolls: the first goes from row 24 to 25, the next finds the cursor on
// the last row and lifts "a" to 23 and "b" to 24.
TEST_F(TextOutput, LineEndMovesDownAndScrollsOnTheLastRow) {
  const pc::Display& d = run([] {
    locate(24, 5);
    print_text("a", LineEnd::yes);
    print_text("b", LineEnd::yes);
    print_text("c");
  });
  EXPECT_EQ(row_text(d, 23).substr(0, 6), "    a ");
  EXPECT_EQ(row_text(d, 24).substr(0, 2), "b ");
  EXPECT_EQ(row_text(d, 25).substr(0, 2), "c ");
}

TEST_F(TextOutput, SetColorBlinkAndBackgroundBits) {
  run([] {
    set_color(7, 1);
    // 20 is 16 + 4: the 16 asks for blink, which is bit 7 of the attribute, and 4 is the colour.
    // The background is left out, so it stays 1.
    set_color(20);
    EXPECT_EQ(machine().attribute, 0x80 | 0x10 | 4) << "blinking red on the old background";
    set_color(4);
    EXPECT_EQ(machine().attribute, 0x14) << "blink removed";
    // Background 9 is accepted but shows as 9 & 7 = 1, because the attribute has three background
    // bits below the blink bit.
    set_color(7, 9);
    EXPECT_EQ(machine().attribute, 0x17) << "light grey on blue";
    clear_screen();
    EXPECT_EQ(cell_at(machine().display, 12, 40), (pc::Cell{' ', 0x17}));
  });
}

TEST_F(TextOutput, ModeZeroWhenAlreadyOnKeepsTheScreenAndHomesTheCursor) {
  const pc::Display& d = run([] {
    set_color(14);
    locate(10, 10);
    print_text("keep");
    set_screen_mode(0);
    EXPECT_EQ(machine().attribute, 7);
    // Printed without a locate, so the cell it lands in shows where the mode call left the cursor.
    print_text("@");
  });
  EXPECT_EQ(row_text(d, 10).substr(9, 4), "keep");
  EXPECT_EQ(cell_at(d, 1, 1), (pc::Cell{'@', 7}));
}

TEST_F(TextOutput, ReadScreenCharDoesNotMoveTheCursor) {
  run([] {
    locate(7, 33);
    print_text("Q");
    // Parks the cursor away from both cells read below, so a read that moved it would show.
    locate(2, 2);
    EXPECT_EQ(read_screen_char(7, 33), 'Q');
    EXPECT_EQ(read_screen_char(25, 80), ' ');
    EXPECT_EQ(machine().cursor_row, 2);
    EXPECT_EQ(machine().cursor_column, 2);
  });
}

struct BadCall {
  const char* name;
  std::function<void()> call;
};

TEST_F(TextOutput, OutOfRangeArgumentsStopWithCodeFive) {
  const BadCall cases[] = {
      {"set_color 32", [] { set_color(32); }},
      {"set_color -1", [] { set_color(-1); }},
      {"set_color background 16", [] { set_color(7, 16); }},
      {"locate row 26", [] { locate(26); }},
      {"locate row 0", [] { locate(0); }},
      {"locate column 81", [] { locate(1, 81); }},
      {"read_screen_char 26", [] { read_screen_char(26, 1); }},
      {"read_screen_char column 0", [] { read_screen_char(1, 0); }},
      {"wait_keys -1", [] { wait_keys(-1); }},
      {"wait_seconds -1", [] { wait_seconds(-1); }},
      {"wait_seconds 86401", [] { wait_seconds(86401); }},
      {"set_screen_mode 3", [] { set_screen_mode(3); }},
  };
  for (const BadCall& bad : cases) {
    // A new host for each case, because a bad call ends its program and must not affect the next
    // one.
    host::headless::HeadlessHost host;
    const RunResult result = host.run(bad.call);
    EXPECT_TRUE(result.ended) << bad.name;
    EXPECT_EQ(result.exit_code, 5) << bad.name;
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(result.message.rfind("Error 5 at pgm-ctr: ", 0), 0u)
        << bad.name << ": " << result.message;
  }
}

}  // namespace
}  // namespace console
