// Saver 3: golden pictures after one pass and along many turns, the key test once per pass, and
// the text screen the launcher leaves after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"
#include "saverpick/tests/saver_test_support.h"
#include "testing/console_state.h"

namespace saverpick {
namespace {

using saverpick::testing::draws_between;
using saverpick::testing::sample_pictures;
using ::testing::GoldenPictures;

constexpr int kSpokes = 10;

// The time at which spoke step n (from 1, over all passes) has been drawn.
std::int64_t spoke_step_time(int n) {
  return static_cast<std::int64_t>(n * static_cast<double>(pc::kPitHz) /
                                   (kSpokePassesPerSecond * kSpokes));
}

struct SaverRun {
  pc::Picture picture;
  std::uint32_t seed_before = 0;
  std::uint32_t seed_after = 0;
};

// Runs the saver from the seed until the key at key_at ends it; golden, when given, takes the
// pictures at the moments.
SaverRun run_saver(float seed, std::int64_t key_at, GoldenPictures* golden = nullptr,
                   std::vector<std::pair<std::string, std::int64_t>> moments = {}) {
  host::headless::HeadlessHost host;
  if (golden != nullptr) {
    sample_pictures(host, *golden, std::move(moments));
  }
  host.press(pc::char_key(' '), key_at);
  SaverRun run;
  const console::RunResult result = host.run([&] {
    console::seed_random(seed);
    run.seed_before = ::testing::console_records().random_state;
    spinning_spokes();
    run.seed_after = ::testing::console_records().random_state;
    run.picture = render(::testing::console_display(), 0);
  });
  EXPECT_TRUE(result.ended);
  return run;
}

TEST(SpinningSpokes, GoldenPicturesOfTheFirstPassAndOfManyTurns) {
  GoldenPictures golden("saverpick/tests/golden/spinning_spokes.txt");
  // The key waits from the first spoke step on; the saver sees it after the whole first pass,
  // whose erasures run from (0, 0) in colour 0 and cut gaps into the spokes drawn before them.
  const SaverRun first = run_saver(77.0f, 1);
  EXPECT_EQ(draws_between(first.seed_before, first.seed_after), 3 * kSpokes);
  golden.add_picture("pass-1", first.picture);

  // 120 passes turn each circle point almost four times round; pictures at half a spoke step
  // past the end of some passes show the free ends and colours on the way.
  std::vector<std::pair<std::string, std::int64_t>> moments;
  for (const int pass : {2, 10, 37, 80}) {
    moments.emplace_back(
        "step-" + std::to_string(pass * kSpokes) + ".5",
        (spoke_step_time(pass * kSpokes) + spoke_step_time(pass * kSpokes + 1)) / 2);
  }
  const SaverRun many = run_saver(31337.0f, spoke_step_time(120 * kSpokes) - 10, &golden, moments);
  ASSERT_EQ(draws_between(many.seed_before, many.seed_after), 120 * 3 * kSpokes);
  golden.add_picture("pass-120", many.picture);
  ASSERT_EQ(golden.size(), moments.size() + 2);
  EXPECT_EQ(golden.differences(), "");
}

TEST(SpinningSpokes, AKeyDuringAPassEndsTheSaverOnlyAfterThatPass) {
  for (const int spoke_step : {21, 23, 29}) {  // the first, third and ninth spoke of pass 3
    const SaverRun run = run_saver(5.0f, spoke_step_time(spoke_step - 1) + 100);
    EXPECT_EQ(draws_between(run.seed_before, run.seed_after), 3 * 3 * kSpokes) << spoke_step;
  }
}

TEST(SpinningSpokes, TheLauncherEndsOnABlankTextScreenAfterIt) {
  host::headless::HeadlessHost host;
  host.type("3\r");
  host.press(pc::char_key(27), pc::kPitHz);
  const console::RunResult result = host.run(run_saverpick);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
  const pc::Display& d = host.display();
  EXPECT_EQ(d.mode, pc::DisplayMode::text_80x25);
  for (const pc::Cell& cell : d.cells) {
    ASSERT_EQ(cell, (pc::Cell{' ', 7}));
  }
}

}  // namespace
}  // namespace saverpick
