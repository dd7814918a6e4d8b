// The 24 rows of a 24-row terminal: they follow a shown cursor at once, and a row written out of
// sight once the row the move hides has been still for a second, longer after recent moves.
#include "hosts/terminal/text_view.h"

#include <gtest/gtest.h>

namespace host::term {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

void write(pc::Display& display, int row, std::uint8_t code) { display.cell(row, 0).code = code; }

TEST(TextView, AShownCursorIsTakenInAtOnce) {
  TextView view;
  pc::Display display;
  EXPECT_EQ(view.follow(display, 0), 0);
  display.cursor_visible = true;
  display.cursor_row = 24;
  write(display, 0, 'a');  // the top row busy: the cursor wins all the same
  EXPECT_EQ(view.follow(display, 1), 1);
  display.cursor_row = 12;
  EXPECT_EQ(view.follow(display, 2), 1);
  display.cursor_row = 0;
  EXPECT_EQ(view.follow(display, 3), 0);
  EXPECT_EQ(view.deadline(), -1);
}

TEST(TextView, ARowWrittenOutOfSightIsShownOnceTheRowItHidesIsStill) {
  TextView view;
  pc::Display display;
  view.follow(display, 0);
  write(display, 0, 'a');
  EXPECT_EQ(view.follow(display, kSecond / 2), 0);
  EXPECT_EQ(view.deadline(), -1) << "nothing out of sight changed";
  write(display, 24, 'b');
  EXPECT_EQ(view.follow(display, kSecond), 0);
  EXPECT_EQ(view.deadline(), kSecond / 2 + TextView::kStillNanos);
  // Row 1 written again: the wait starts anew.
  write(display, 0, 'c');
  EXPECT_EQ(view.follow(display, kSecond + 1), 0);
  EXPECT_EQ(view.follow(display, 2 * kSecond), 0);
  EXPECT_EQ(view.follow(display, 2 * kSecond + 1), 1);
  EXPECT_EQ(view.deadline(), -1);
  // And back up the same way once row 25 has been still: for two seconds now, as the view moved
  // in the last minute.
  write(display, 24, 'e');
  EXPECT_EQ(view.follow(display, 5 * kSecond / 2), 1);
  write(display, 0, 'd');
  EXPECT_EQ(view.follow(display, 3 * kSecond), 1);
  EXPECT_EQ(view.deadline(), 9 * kSecond / 2);
  EXPECT_EQ(view.follow(display, 9 * kSecond / 2 - 1), 1);
  EXPECT_EQ(view.follow(display, 9 * kSecond / 2), 0);
  // Two moves in the last minute: four seconds since row 1 changed; a minute after the moves,
  // one second again.
  write(display, 24, 'f');
  EXPECT_EQ(view.follow(display, 5 * kSecond), 0);
  EXPECT_EQ(view.deadline(), 3 * kSecond + 4 * kSecond);
  EXPECT_EQ(view.follow(display, 7 * kSecond - 1), 0);
  write(display, 0, 'g');
  EXPECT_EQ(view.follow(display, 7 * kSecond), 0) << "row 1 written again";
  EXPECT_EQ(view.deadline(), 11 * kSecond);
  write(display, 0, 'h');
  EXPECT_EQ(view.follow(display, 64 * kSecond), 0);
  EXPECT_EQ(view.deadline(), 66 * kSecond) << "the move at 4.5 s is in the last minute";
  EXPECT_EQ(view.follow(display, 65 * kSecond), 1) << "and no longer";
  EXPECT_EQ(view.deadline(), -1);
}

TEST(TextView, WritesAllOverTheScreenKeepTheViewWhereItIs) {
  TextView view;
  pc::Display display;
  view.follow(display, 0);
  for (int frame = 1; frame <= 100; ++frame) {
    write(display, 0, static_cast<std::uint8_t>(frame));
    write(display, 24, static_cast<std::uint8_t>(frame));
    EXPECT_EQ(view.follow(display, frame * kSecond / 10), 0) << frame;
  }
  // A new colour alone is a write too.
  display.cell(24, 5).attribute = 0x87;
  EXPECT_EQ(view.follow(display, 20 * kSecond), 1);
}

}  // namespace
}  // namespace host::term
