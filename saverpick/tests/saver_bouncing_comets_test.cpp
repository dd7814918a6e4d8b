// Saver 4 frame by frame: the first frame, the first bounce and its click, a comet that lost its
// drift, and a long run against a model of both comets and their clicks.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/machine.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"
#include "saverpick/tests/saver_test_support.h"
#include "testing/screen_text.h"

namespace saverpick {
namespace {

using namespace console;
namespace screen = console::testing;
using saverpick::testing::ModelRandom;

constexpr std::uint8_t kShade = 176;
constexpr std::uint32_t kDivisor100Hz = 11931;
constexpr std::uint32_t kDivisor37Hz = 32248;

// The time at which frame n (from 1) has been drawn: each frame's busy count ends on the
// reference pace, and the frame is drawn at that moment.
std::int64_t frame_time(int n) {
  return static_cast<std::int64_t>(n * static_cast<double>(kPitHz) / kCometFramesPerSecond);
}

int frame_of(std::int64_t cycles) {
  return static_cast<int>(std::lround(static_cast<double>(cycles) * kCometFramesPerSecond /
                                      static_cast<double>(kPitHz)));
}

// Runs the saver for exactly `frames` frames: the key arrives during the last frame's busy
// count and ends the saver at the start of the next frame.
void run_frames(HeadlessHost& host, int frames, float seed) {
  host.press(char_key(' '), frame_time(frames) - 100);
  host.time_budget_cycles = frame_time(frames + 10);
  const RunResult result = host.run([seed] {
    seed_random(seed);
    set_color(7, 0);
    clear_screen();
    bouncing_comets();
  });
  ASSERT_TRUE(result.ended);
}

TEST(BouncingComets, FirstFrameLeavesTheSmallDotsOnTheStartCells) {
  HeadlessHost host;
  run_frames(host, 1, 1.0f);
  const Display& d = host.display();
  EXPECT_EQ(screen::row_text(d, 1),
            from_cp437(std::string(1, '\xF9') + "*" + std::string(76, static_cast<char>(kShade)) +
                       "*" + std::string(1, '\xF9')));
  EXPECT_EQ(screen::cell_at(d, 1, 1).attribute, 4);
  EXPECT_EQ(screen::cell_at(d, 1, 2).attribute, 12);
  EXPECT_EQ(screen::cell_at(d, 1, 79).attribute, 10);
  EXPECT_EQ(screen::cell_at(d, 1, 80).attribute, 2);
  // The rest of the field is the shade in dark grey, row 25 included and nothing scrolled.
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(screen::row_text(d, row), from_cp437(std::string(80, static_cast<char>(kShade))));
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen::cell_at(d, row, column).attribute, 8) << row << ", " << column;
    }
  }
}

TEST(BouncingComets, FirstBottomBounceAndClickComeInFrame49AtColumn50) {
  HeadlessHost before;
  run_frames(before, 48, 2.0f);
  EXPECT_TRUE(before.played_tones().empty());

  HeadlessHost host;
  run_frames(host, 49, 2.0f);
  const Cell head = screen::cell_at(host.display(), 25, 50);
  EXPECT_EQ(head.code, '*');
  EXPECT_EQ(head.attribute, 12);
  // Comet B bounced in the same frame, at column 31, without a sound.
  EXPECT_EQ(screen::cell_at(host.display(), 25, 31), (Cell{'*', 10}));
  ASSERT_EQ(host.played_tones().size(), 1u);
  const PlayedTone click = host.played_tones()[0];
  EXPECT_EQ(click.divisor, kDivisor100Hz);
  EXPECT_EQ(click.units, 1u);
  EXPECT_EQ(frame_of(click.start_cycles), 49);
}

TEST(BouncingComets, ABounceWithRandomZeroKeepsTheCometInItsColumn) {
  // The seed that makes the first two draws, comet A's at its first bounce, both exactly 0: the
  // new drift is 0 x sign(1) x 2, and the sign of 0 is 0 at every later bounce.
  const float seed = std::bit_cast<float>(std::uint32_t{0x26B05733});
  HeadlessHost host;
  run_frames(host, 400, seed);
  const Display& d = host.display();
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
  for (const PlayedTone& tone : host.played_tones()) {
    EXPECT_EQ(tone.divisor, kDivisor100Hz);
  }
}

// The saver as a model: both comets in single precision, the field, and comet A's clicks.
class CometModel {
 public:
  explicit CometModel(std::uint32_t seed) : random_{seed} {
    cells_.fill(Cell{kShade, 8});
    a_.row.fill(1);
    a_.col.fill(1);
    a_.drift = 1;
    b_.row.fill(1);
    b_.col.fill(80);
    b_.drift = -1;
  }

  void frame() {
    ++frames;
    put(a_, 29, kShade, 8);
    put(b_, 29, kShade, 8);
    for (Comet* c : {&a_, &b_}) {
      c->fall = static_cast<float>(c->fall + static_cast<double>(0.02f));
      c->row[0] = static_cast<float>(c->row[0] + static_cast<double>(c->fall));
      c->col[0] = static_cast<float>(c->col[0] + static_cast<double>(c->drift));
    }
    bounce(a_, true);
    bounce(b_, false);
    put(a_, 10, 7, 4);
    put(a_, 20, 249, 4);
    put(b_, 10, 7, 2);
    put(b_, 20, 249, 2);
    put(a_, 0, '*', 12);
    put(b_, 0, '*', 10);
    for (Comet* c : {&a_, &b_}) {
      std::move_backward(c->row.begin(), c->row.end() - 1, c->row.end());
      std::move_backward(c->col.begin(), c->col.end() - 1, c->col.end());
    }
  }

  const std::array<Cell, kTextRows * kTextColumns>& cells() const { return cells_; }
  int frames = 0;
  std::vector<std::pair<int, std::uint32_t>> clicks;  // frame, divisor

 private:
  struct Comet {
    std::array<float, 30> row{};
    std::array<float, 30> col{};
    float fall = 0;
    float drift = 0;
  };

  void bounce(Comet& c, bool sounds) {
    if (c.row[0] > 25) {
      c.row[0] = 25;
      c.fall = static_cast<float>(-random_.next());
      const double old_sign = c.drift > 0 ? 1 : (c.drift < 0 ? -1 : 0);
      c.drift = static_cast<float>(random_.next() * old_sign * 2);
      click(sounds, kDivisor100Hz);
    }
    if (c.col[0] > 80) {
      c.col[0] = 80;
      c.drift = static_cast<float>(-random_.next() * 2);
      click(sounds, kDivisor37Hz);
    }
    if (c.row[0] < 1) {
      c.row[0] = 1;
      c.fall = -c.fall;
    }
    if (c.col[0] < 1) {
      c.col[0] = 1;
      c.drift = static_cast<float>(2 * random_.next());
      click(sounds, kDivisor37Hz);
    }
  }

  void click(bool sounds, std::uint32_t divisor) {
    if (sounds) {
      clicks.emplace_back(frames, divisor);
    }
  }

  void put(const Comet& c, int position, std::uint8_t code, std::uint8_t colour) {
    const auto row = static_cast<int>(std::nearbyint(c.row[position]));
    const auto column = static_cast<int>(std::nearbyint(c.col[position]));
    cells_[(row - 1) * kTextColumns + column - 1] = Cell{code, colour};
  }

  ModelRandom random_;
  Comet a_;
  Comet b_;
  std::array<Cell, kTextRows * kTextColumns> cells_{};
};

// Follows the saver at every present (one at each frame's key poll) and compares its screen
// with the model advanced to the same frame.
class ModelHost : public HeadlessHost {
 public:
  explicit ModelHost(std::uint32_t seed) : model(seed) {}

  void present(const Display& display, bool force) override {
    HeadlessHost::present(display, force);
    if (!following || !first_mismatch.empty()) {
      return;
    }
    const int frame = frame_of(now());
    while (model.frames < frame) {
      model.frame();
    }
    ++comparisons;
    if (display.cells != model.cells()) {
      first_mismatch = "screen differs after frame " + std::to_string(frame);
    }
  }

  CometModel model;
  bool following = false;
  int comparisons = 0;
  std::string first_mismatch;
};

TEST(BouncingComets, LongRunMatchesTheModelFrameByFrame) {
  constexpr float kSeed = 12345.5f;
  constexpr int kFrames = 3000;
  ModelHost host(std::bit_cast<std::uint32_t>(kSeed));
  host.press(char_key(' '), frame_time(kFrames) - 100);
  host.time_budget_cycles = frame_time(kFrames + 10);
  host.run([&host, kSeed] {
    seed_random(kSeed);
    set_color(7, 0);
    clear_screen();
    host.following = true;
    bouncing_comets();
    host.following = false;
  });
  EXPECT_EQ(host.first_mismatch, "");
  EXPECT_GE(host.comparisons, kFrames);
  // The last frame is drawn after the last present; the screen left behind shows it.
  while (host.model.frames < kFrames) {
    host.model.frame();
  }
  EXPECT_TRUE(host.display().cells == host.model.cells());

  std::vector<std::pair<int, std::uint32_t>> clicks;
  for (const PlayedTone& tone : host.played_tones()) {
    EXPECT_EQ(tone.units, 1u);
    clicks.emplace_back(frame_of(tone.start_cycles), tone.divisor);
  }
  EXPECT_EQ(clicks, host.model.clicks);
  // The run met both kinds of click.
  int side_clicks = 0;
  for (const auto& [frame, divisor] : clicks) {
    side_clicks += divisor == kDivisor37Hz ? 1 : 0;
  }
  EXPECT_GT(side_clicks, 0);
  EXPECT_GT(clicks.size() - static_cast<std::size_t>(side_clicks), 0u);
}

}  // namespace
}  // namespace saverpick
