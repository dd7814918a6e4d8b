// Saver 4 frame by frame: the first frame, the first bounce and its click, a comet that lost its
// drift, and golden pictures and clicks of a long run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"
#include "saverpick/tests/saver_test_support.h"
#include "testing/screen.h"

namespace saverpick {
namespace {

namespace screen = ::testing;
using saverpick::testing::sample_pictures;
using ::testing::GoldenPictures;

constexpr std::uint8_t kShade = 176;
constexpr std::uint32_t kDivisor100Hz = 11931;
constexpr std::uint32_t kDivisor37Hz = 32248;

// The time at which frame n (from 1) has been drawn: each frame's busy count ends on the
// reference pace, and the frame is drawn at that moment.
std::int64_t frame_time(int n) {
  return static_cast<std::int64_t>(n * static_cast<double>(pc::kPitHz) / kCometFramesPerSecond);
}

int frame_of(std::int64_t cycles) {
  return static_cast<int>(std::lround(static_cast<double>(cycles) * kCometFramesPerSecond /
                                      static_cast<double>(pc::kPitHz)));
}

// Runs the saver for exactly `frames` frames: the key arrives during the last frame's busy
// count and ends the saver at the start of the next frame.
void run_frames(host::headless::HeadlessHost& host, int frames, float seed) {
  host.press(pc::char_key(' '), frame_time(frames) - 100);
  host.time_budget_cycles = frame_time(frames + 10);
  const console::RunResult result = host.run([seed] {
    console::seed_random(seed);
    console::set_color(7, 0);
    console::clear_screen();
    bouncing_comets();
  });
  ASSERT_TRUE(result.ended);
}

TEST(BouncingComets, FirstFrameLeavesTheSmallDotsOnTheStartCells) {
  host::headless::HeadlessHost host;
  run_frames(host, 1, 1.0f);
  const pc::Display& d = host.display();
  EXPECT_EQ(screen::row_text(d, 1), pc::from_cp437(std::string(1, '\xF9') + "*" +
                                                   std::string(76, static_cast<char>(kShade)) +
                                                   "*" + std::string(1, '\xF9')));
  EXPECT_EQ(screen::cell_at(d, 1, 1).attribute, 4);
  EXPECT_EQ(screen::cell_at(d, 1, 2).attribute, 12);
  EXPECT_EQ(screen::cell_at(d, 1, 79).attribute, 10);
  EXPECT_EQ(screen::cell_at(d, 1, 80).attribute, 2);
  // The rest of the field is the shade in dark grey, row 25 included and nothing scrolled.
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(screen::row_text(d, row), pc::from_cp437(std::string(80, static_cast<char>(kShade))));
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen::cell_at(d, row, column).attribute, 8) << row << ", " << column;
    }
  }
}

TEST(BouncingComets, FirstBottomBounceAndClickComeInFrame49AtColumn50) {
  host::headless::HeadlessHost before;
  run_frames(before, 48, 2.0f);
  EXPECT_TRUE(before.played_tones().empty());

  host::headless::HeadlessHost host;
  run_frames(host, 49, 2.0f);
  const pc::Cell head = screen::cell_at(host.display(), 25, 50);
  EXPECT_EQ(head.code, '*');
  EXPECT_EQ(head.attribute, 12);
  // Comet B bounced in the same frame, at column 31, without a sound.
  EXPECT_EQ(screen::cell_at(host.display(), 25, 31), (pc::Cell{'*', 10}));
  ASSERT_EQ(host.played_tones().size(), 1u);
  const pc::PlayedTone click = host.played_tones()[0];
  EXPECT_EQ(click.divisor, kDivisor100Hz);
  EXPECT_EQ(click.units, 1u);
  EXPECT_EQ(frame_of(click.start_cycles), 49);
}

TEST(BouncingComets, ABounceWithRandomZeroKeepsTheCometInItsColumn) {
  // The seed that makes the first two draws, comet A's at its first bounce, both exactly 0: the
  // new drift is 0 x sign(1) x 2, and the sign of 0 is 0 at every later bounce.
  const float seed = std::bit_cast<float>(std::uint32_t{0x26B05733});
  host::headless::HeadlessHost host;
  run_frames(host, 400, seed);
  const pc::Display& d = host.display();
  int comet_a_cells = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t attribute = screen::cell_at(d, row, column).attribute;
      if (attribute == 12 || attribute == 4) {
        EXPECT_EQ(column, 50) << "comet A at row " << row;
        ++comet_a_cells;
      }
    }
  }
  EXPECT_GT(comet_a_cells, 0);
  // Only bottom clicks, and more than one: the comet keeps bouncing on the bottom row.
  ASSERT_GT(host.played_tones().size(), 1u);
  for (const pc::PlayedTone& tone : host.played_tones()) {
    EXPECT_EQ(tone.divisor, kDivisor100Hz);
  }
}

TEST(BouncingComets, GoldenPicturesAndClicksOfALongRun) {
  constexpr float kSeed = 12345.5f;
  constexpr int kFrames = 3000;
  GoldenPictures golden("saverpick/tests/golden/bouncing_comets.txt");
  std::vector<std::pair<std::string, std::int64_t>> moments;
  for (const int frame : {1, 49, 200, 1000, 2222}) {
    moments.emplace_back("frame-" + std::to_string(frame) + ".5",
                         (frame_time(frame) + frame_time(frame + 1)) / 2);
  }
  host::headless::HeadlessHost host;
  sample_pictures(host, golden, moments);
  run_frames(host, kFrames, kSeed);
  // The last frame is drawn after the last wait; the screen left behind shows it.
  golden.add_picture("frame-" + std::to_string(kFrames), render(host.display(), 0));
  ASSERT_EQ(golden.size(), moments.size() + 1);

  int side_clicks = 0;
  int click = 0;
  for (const pc::PlayedTone& tone : host.played_tones()) {
    EXPECT_EQ(tone.units, 1u);
    side_clicks += tone.divisor == kDivisor37Hz ? 1 : 0;
    std::string number = std::to_string(++click);
    number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
    golden.add_line("click-" + number, "frame " + std::to_string(frame_of(tone.start_cycles)) +
                                           ", divisor " + std::to_string(tone.divisor));
  }
  EXPECT_EQ(golden.differences(), "");
  // The run met both kinds of click.
  EXPECT_GT(side_clicks, 0);
  EXPECT_GT(click - side_clicks, 0);
}

}  // namespace
}  // namespace saverpick
