// Saver 1 frame by frame: the growing lines, their cycles and the two stars.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/savers.h"
#include "testing/console_state.h"
#include "testing/screen.h"

namespace saverpick {
namespace {

namespace screen = ::testing;

constexpr std::uint8_t kHorizontal = 0xC4;  // ─
constexpr std::uint8_t kVertical = 0xB3;    // │

// The text screen after every frame of saver 1 (each frame ends with a one-tick wait).
struct Frames {
  std::vector<pc::Display> after;  // after[k] is the screen after frame k + 1
  console::RunResult result;
};

Frames run_frames(int count, double start_seconds = 36000) {
  host::headless::HeadlessHost host;
  host.start_seconds = start_seconds;
  host.time_budget_cycles = (count + 2) * pc::kCyclesPerTick;
  Frames frames;
  host.on_wait = [&frames](const pc::Display& d, std::int64_t) { frames.after.push_back(d); };
  host.press(pc::char_key(' '), count * pc::kCyclesPerTick + 1);
  frames.result = host.run([] {
    console::seed_random(console::timer_seconds());
    lines_and_orbits();
  });
  return frames;
}

// Cells (1-based row, column) holding the given code.
std::vector<std::pair<int, int>> cells_with(const pc::Display& d, std::uint8_t code) {
  std::vector<std::pair<int, int>> found;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (screen::cell_at(d, row, column).code == code) {
        found.emplace_back(row, column);
      }
    }
  }
  return found;
}

int row_of(const pc::Display& d, std::uint8_t code) { return cells_with(d, code).at(0).first; }

TEST(LinesAndOrbits, FirstFrameStartsBothLinesInTheMiddleAndMovesTheStars) {
  const Frames frames = run_frames(2);
  ASSERT_GE(frames.after.size(), 2u);
  const pc::Display& first = frames.after[0];
  const auto line = cells_with(first, kHorizontal);
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[0].second, 39);
  EXPECT_EQ(line[2].second, 41);
  const auto column = cells_with(first, kVertical);
  ASSERT_EQ(column.size(), 1u);
  EXPECT_EQ(column[0].first, 13);
  // Star A at angle 0.2 in light cyan, star B in light red.
  EXPECT_EQ(screen::cell_at(first, 24, 36), (pc::Cell{'*', 11}));
  EXPECT_EQ(screen::cell_at(first, 21, 46), (pc::Cell{'*', 12}));
  const pc::Display& second = frames.after[1];
  // Phase 36: seven characters in columns 37..43; the vertical line now covers rows 12..14.
  const auto grown = cells_with(second, kHorizontal);
  ASSERT_EQ(grown.size(), 7u);
  EXPECT_EQ(grown[0].second, 37);
  const auto taller = cells_with(second, kVertical);
  ASSERT_EQ(taller.size(), 3u);
  EXPECT_EQ(taller[0].first, 12);
  EXPECT_EQ(taller[2].first, 14);
  EXPECT_EQ(screen::cell_at(second, 23, 31), (pc::Cell{'*', 11}));
  EXPECT_EQ(screen::cell_at(second, 21, 46).code, ' ') << "last frame's star erased";
  EXPECT_EQ(screen::cell_at(second, 20, 53), (pc::Cell{'*', 12}));
}

TEST(LinesAndOrbits, HorizontalLineRunsThroughItsLooksInTwentyFourFrames) {
  const Frames frames = run_frames(26);
  ASSERT_GE(frames.after.size(), 26u);
  const int row = row_of(frames.after[0], kHorizontal);
  const auto row_cells = [&](int frame) {
    std::string codes;
    for (int column = 1; column <= 80; ++column) {
      codes.push_back(
          static_cast<char>(screen::cell_at(frames.after[frame - 1], row, column).code));
    }
    return codes;
  };
  // Frame 19 (phase 2): 75 characters in columns 3..77.
  const std::string grown = row_cells(19);
  EXPECT_EQ(grown.find(static_cast<char>(kHorizontal)), 2u);
  EXPECT_EQ(grown.rfind(static_cast<char>(kHorizontal)), 76u);
  // Frames 20-24: bright, bright, dashes, bullets, gone. Stars and the vertical line may sit on
  // top, so look at the look of most cells and at the colour of column 1 or 80.
  const struct {
    int frame;
    std::uint8_t code;
    std::uint8_t colour;
  } looks[] = {{20, kHorizontal, 15}, {21, kHorizontal, 15}, {22, '-', 7}, {23, 0xF9, 8}};
  for (const auto& look : looks) {
    const std::string cells = row_cells(look.frame);
    EXPECT_GE(std::count(cells.begin(), cells.end(), static_cast<char>(look.code)), 76)
        << look.frame;
    const pc::Display& d = frames.after[look.frame - 1];
    const pc::Cell edge = screen::cell_at(d, row, 1).code == look.code
                              ? screen::cell_at(d, row, 1)
                              : screen::cell_at(d, row, 80);
    EXPECT_EQ(edge.attribute, look.colour) << look.frame;
  }
  EXPECT_TRUE(cells_with(frames.after[23], kHorizontal).empty()) << "frame 24 blanks the line";
  // Frame 25 starts the next line: three characters in columns 39..41 of a new random row.
  const auto next = cells_with(frames.after[24], kHorizontal);
  ASSERT_EQ(next.size(), 3u);
  EXPECT_EQ(next[0].second, 39);
}

TEST(LinesAndOrbits, BothCyclesRestartTogetherAfterSeventyTwoFrames) {
  const Frames frames = run_frames(80);
  ASSERT_GE(frames.after.size(), 80u);
  // A line's first frame shows exactly 3 "─" (horizontal) or 1 "│" (vertical) in total.
  std::vector<int> horizontal_starts;
  std::vector<int> vertical_starts;
  for (int frame = 1; frame <= 80; ++frame) {
    const pc::Display& d = frames.after[frame - 1];
    const auto h = cells_with(d, kHorizontal);
    const auto v = cells_with(d, kVertical);
    if (h.size() == 3 && h[0].second == 39 && h[2].second == 41) {
      horizontal_starts.push_back(frame);
    }
    if (v.size() == 1 && v[0].first == 13) {
      vertical_starts.push_back(frame);
    }
  }
  EXPECT_EQ(horizontal_starts, (std::vector<int>{1, 25, 49, 73}));
  EXPECT_EQ(vertical_starts, (std::vector<int>{1, 19, 37, 55, 73}));
}

TEST(LinesAndOrbits, StarsStayOnTheirEllipsesAndNothingEverScrolls) {
  bool bottom_row_line = false;
  bool bottom_right_bar = false;
  for (int run = 0; run < 30; ++run) {
    const Frames frames = run_frames(400, 1000 + 37.5 * run);
    ASSERT_GE(frames.after.size(), 400u);
    EXPECT_EQ(::testing::console_records().scroll_count, 0u) << "run " << run;
    for (const pc::Display& d : frames.after) {
      const auto stars = cells_with(d, '*');
      int light_cyan = 0;
      int light_red = 0;
      for (const auto& [row, column] : stars) {
        const std::uint8_t colour = screen::cell_at(d, row, column).attribute;
        if (colour == 11) {
          ++light_cyan;
          EXPECT_TRUE(row >= 2 && row <= 24 && column >= 18 && column <= 62);
        } else {
          ++light_red;
          EXPECT_EQ(colour, 12);
          EXPECT_TRUE(row >= 5 && row <= 21 && column >= 8 && column <= 72);
        }
      }
      EXPECT_EQ(light_cyan, 1);
      EXPECT_LE(light_red, 1);  // star B may be drawn over star A's cell
      const pc::Cell corner = screen::cell_at(d, 25, 80);
      bottom_right_bar = bottom_right_bar || corner.code == kVertical;
      bottom_row_line = bottom_row_line || screen::cell_at(d, 25, 2).code == kHorizontal;
    }
  }
  EXPECT_TRUE(bottom_row_line) << "no run put the horizontal line on row 25";
  EXPECT_TRUE(bottom_right_bar) << "no run put the vertical line in column 80";
}

TEST(LinesAndOrbits, KeyWaitingAtTheStartEndsItBeforeAnythingIsDrawn) {
  host::headless::HeadlessHost host;
  host.type("k");
  host.run([] {
    console::seed_random(0);
    lines_and_orbits();
    EXPECT_EQ(::testing::console_records().attribute, 7);
    EXPECT_TRUE(::testing::console_keys().empty()) << "the key is consumed";
    for (const pc::Cell& cell : ::testing::console_display().cells) {
      ASSERT_EQ(cell.code, ' ');
    }
  });
  EXPECT_EQ(host.now(), 0);
}

}  // namespace
}  // namespace saverpick
