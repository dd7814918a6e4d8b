// Saver 2 against a model of its step: the same random draws, the same screen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/machine.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"
#include "saverpick/tests/saver_test_support.h"

namespace saverpick {
namespace {

using namespace console;
using saverpick::testing::ModelRandom;

// The star sequence, and codes outside it (code 0 and the shade among them), laid over the screen
// so that every stage and every bystander is met many times; row 25 column 80 holds a star.
constexpr std::array<std::uint8_t, 11> kPattern = {32, 250, 249, 7, 4, 42, 15, 'A', 176, 0, 251};

std::uint8_t pattern_code(int row, int column) {
  return kPattern[static_cast<std::size_t>(row * 7 + column) % kPattern.size()];
}

int model_next(int code) {
  switch (code) {
    case 250:
      return 249;
    case 249:
      return 7;
    case 7:
      return 4;
    case 4:
      return 42;
    case 42:
      return 15;
    case 15:
      return 32;
    default:
      return -1;
  }
}

// The model of the saver: the screen it should show and the draws it should have made. Once
// started, it follows the saver at every present (the saver presents at every key poll), steps
// itself until its generator reaches the console's seed, and compares screen and colour.
class ModelHost : public HeadlessHost {
 public:
  void start_model() {
    cells_ = machine().display.cells;
    random_.seed = machine().seed;
    following_ = true;
  }

  void present(const Display& display, bool force) override {
    HeadlessHost::present(display, force);
    if (following_) {
      follow(display);
    }
  }

  std::int64_t steps = 0;
  std::int64_t comparisons = 0;
  int births = 0;
  int advanced_at_bottom_right = 0;
  std::string first_mismatch;

 private:
  void follow(const Display& display) {
    for (int guard = 0; random_.seed != machine().seed; ++guard) {
      if (guard == 8) {
        note("the saver's draws left the model's sequence");
        return;
      }
      step();
    }
    ++comparisons;
    if (display.cells != cells_) {
      note("screen differs after step " + std::to_string(steps));
    } else if (steps > 0 && machine().attribute != last_colour_) {
      note("colour " + std::to_string(machine().attribute) + " after step " +
           std::to_string(steps) + ", drawn " + std::to_string(last_colour_));
    }
  }

  void step() {
    const int row = 1 + static_cast<int>(25 * random_.next());
    const int column = 1 + static_cast<int>(80 * random_.next());
    last_colour_ = 1 + static_cast<int>(15 * random_.next());
    Cell& cell = cells_[(row - 1) * kTextColumns + column - 1];
    const auto colour = static_cast<std::uint8_t>(last_colour_);
    if (cell.code == 32) {
      if (static_cast<int>(1000 * random_.next()) == 1) {
        cell = {250, colour};
        ++births;
      }
    } else if (const int next = model_next(cell.code); next >= 0) {
      cell = {static_cast<std::uint8_t>(next), colour};
      advanced_at_bottom_right += row == 25 && column == 80 ? 1 : 0;
    }
    ++steps;
  }

  void note(const std::string& what) {
    if (first_mismatch.empty()) {
      first_mismatch = what;
    }
    following_ = false;
  }

  std::array<Cell, kTextRows * kTextColumns> cells_{};
  ModelRandom random_{0};
  int last_colour_ = 0;
  bool following_ = false;
};

TEST(StarField, EveryStepMatchesTheModelOfDrawsAndGlyphs) {
  ModelHost host;
  host.press(char_key('x'), 5 * kPitHz);
  std::int64_t ended_at = 0;
  bool key_consumed = false;
  host.run([&] {
    seed_random(4711.25f);
    set_color(7, 0);
    clear_screen();
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int column = 1; column <= 80; ++column) {
        line.push_back(static_cast<char>(pattern_code(row, column)));
      }
      locate(row, 1);
      print_text(line);
    }
    set_color(7, 0);
    host.start_model();
    star_field();
    ended_at = host.now();
    key_consumed = machine().keys.empty();
  });

  EXPECT_EQ(host.first_mismatch, "");
  // The comparison ran at every step, and the run met births and the bottom-right cell, whose
  // writes would show up as a scrolled screen.
  EXPECT_GE(host.comparisons, host.steps);
  EXPECT_GT(host.births, 0);
  EXPECT_GT(host.advanced_at_bottom_right, 0);
  EXPECT_TRUE(key_consumed);
  // The steps ran at the reference pace until the key came.
  const double seconds = static_cast<double>(ended_at) / kPitHz;
  EXPECT_NEAR(seconds, 5.0, 0.002);
  EXPECT_NEAR(static_cast<double>(host.steps) / seconds, kStarFieldStepsPerSecond, 20);
}

TEST(StarField, AKeyWaitingAtTheStartEndsItBeforeAnyDraw) {
  HeadlessHost host;
  host.type("q");
  std::uint32_t seed_before = 0;
  std::uint32_t seed_after = 1;
  host.run([&] {
    seed_random(1.5f);
    seed_before = machine().seed;
    star_field();
    seed_after = machine().seed;
  });
  EXPECT_EQ(seed_after, seed_before);
}

}  // namespace
}  // namespace saverpick
