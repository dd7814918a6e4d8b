// Saver 3: its pictures against the same drawing calls made from a model of the spokes, the key
// test once per pass, and the text screen the launcher leaves after it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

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

constexpr int kSpokes = 10;

// The time at which spoke step n (from 1, over all passes) has been drawn.
std::int64_t spoke_step_time(int n) {
  return static_cast<std::int64_t>(n * static_cast<double>(kPitHz) /
                                   (kSpokePassesPerSecond * kSpokes));
}

struct SaverRun {
  std::vector<std::uint8_t> pixels;
  std::uint32_t seed_before = 0;
  std::uint32_t seed_after = 0;
};

SaverRun run_saver(float seed, std::int64_t key_at) {
  HeadlessHost host;
  host.press(char_key(' '), key_at);
  SaverRun run;
  const RunResult result = host.run([&] {
    seed_random(seed);
    run.seed_before = machine().seed;
    spinning_spokes();
    run.seed_after = machine().seed;
    run.pixels = machine().display.pixels;
  });
  EXPECT_TRUE(result.ended);
  return run;
}

// The number of random draws between two seeds of the generator.
int draws_between(std::uint32_t from, std::uint32_t to) {
  ModelRandom random{from};
  int draws = 0;
  while (random.seed != to && draws < 1'000'000) {
    random.next();
    ++draws;
  }
  return draws;
}

// The model: free ends and angles as the saver keeps them, and the picture drawn with the same
// console operations, in a run of its own.
struct SpokeModel {
  explicit SpokeModel(std::uint32_t seed) : random{seed} {
    for (int i = 1; i <= kSpokes; ++i) {
      angle[i] = static_cast<float>(static_cast<double>(0.1f) * i);
    }
  }

  static double end_x(float a) { return 320 + 100 * std::cos(static_cast<double>(a)); }
  static double end_y(float a) { return 240 + 100 * std::sin(static_cast<double>(a)); }

  void pass(bool draw_erasures) {
    for (int i = 1; i <= kSpokes; ++i) {
      if (draw_erasures) {
        draw_line(x[i], y[i], end_x(angle[i]), end_y(angle[i]), 0);
      }
      plot_point(end_x(angle[i]), end_y(angle[i]), 8);
      x[i] = static_cast<int>(640 * random.next());
      y[i] = static_cast<int>(480 * random.next());
      angle[i] = static_cast<float>(angle[i] + static_cast<double>(0.2f));
      if (angle[i] > 6.283185f) {
        angle[i] = static_cast<float>(angle[i] - static_cast<double>(6.283185f));
      }
      check_on_screen(i);
      draw_line(x[i], y[i], end_x(angle[i]), end_y(angle[i]), static_cast<int>(16 * random.next()));
    }
  }

  void check_on_screen(int i) {
    EXPECT_TRUE(x[i] >= 0 && x[i] <= 639 && y[i] >= 0 && y[i] <= 479) << x[i] << ", " << y[i];
    const double ex = std::nearbyint(end_x(angle[i]));
    const double ey = std::nearbyint(end_y(angle[i]));
    EXPECT_TRUE(ex >= 220 && ex <= 420 && ey >= 140 && ey <= 340) << ex << ", " << ey;
  }

  ModelRandom random;
  int x[kSpokes + 1] = {};
  int y[kSpokes + 1] = {};
  float angle[kSpokes + 1] = {};
};

std::vector<std::uint8_t> model_picture(float seed, int passes, bool draw_erasures) {
  HeadlessHost host;
  std::vector<std::uint8_t> pixels;
  host.run([&] {
    set_screen_mode(12);
    clear_screen();
    SpokeModel model(std::bit_cast<std::uint32_t>(seed));
    for (int p = 0; p < passes; ++p) {
      model.pass(draw_erasures || p > 0);
    }
    pixels = machine().display.pixels;
  });
  return pixels;
}

TEST(SpinningSpokes, FirstPassDrawsMarksAndSpokesWhileErasuresOnlyBlacken) {
  // The key waits from the first spoke step on; the saver sees it after the whole first pass.
  const SaverRun run = run_saver(77.0f, 1);
  EXPECT_EQ(draws_between(run.seed_before, run.seed_after), 3 * kSpokes);
  EXPECT_TRUE(run.pixels == model_picture(77.0f, 1, true));
  // The first erasures run from (0, 0) in colour 0: they leave nothing visible of their own, but
  // those of later spokes cut gaps into the spokes drawn before them in the same pass.
  const std::vector<std::uint8_t> without_erasures = model_picture(77.0f, 1, false);
  int gaps = 0;
  for (std::size_t i = 0; i < run.pixels.size(); ++i) {
    if (run.pixels[i] != without_erasures[i]) {
      ASSERT_EQ(run.pixels[i], 0) << "pixel " << i % 640 << ", " << i / 640;
      ++gaps;
    }
  }
  EXPECT_GT(gaps, 0);
}

TEST(SpinningSpokes, ManyTurnsMatchTheModelWithEndsOnScreen) {
  // 120 passes turn each circle point almost four times round.
  const SaverRun run = run_saver(31337.0f, spoke_step_time(120 * kSpokes) - 10);
  const int draws = draws_between(run.seed_before, run.seed_after);
  ASSERT_EQ(draws, 120 * 3 * kSpokes);
  EXPECT_TRUE(run.pixels == model_picture(31337.0f, 120, true));
}

TEST(SpinningSpokes, AKeyDuringAPassEndsTheSaverOnlyAfterThatPass) {
  for (const int spoke_step : {21, 23, 29}) {  // the first, third and ninth spoke of pass 3
    const SaverRun run = run_saver(5.0f, spoke_step_time(spoke_step - 1) + 100);
    EXPECT_EQ(draws_between(run.seed_before, run.seed_after), 3 * 3 * kSpokes) << spoke_step;
  }
}

TEST(SpinningSpokes, TheLauncherEndsOnABlankTextScreenAfterIt) {
  HeadlessHost host;
  host.type("3\r");
  host.press(char_key(27), kPitHz);
  const RunResult result = host.run(run_saverpick);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
  const Display& d = host.display();
  EXPECT_EQ(d.mode, DisplayMode::text_80x25);
  for (const Cell& cell : d.cells) {
    ASSERT_EQ(cell, (Cell{' ', 7}));
  }
}

}  // namespace
}  // namespace saverpick
