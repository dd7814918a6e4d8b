// Saver 2: golden pictures of a run over a screen patterned with every stage of a star and codes
// that are none, and a key that ends it before any draw.
#include <gtest/gtest.h>

#include <array>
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

using saverpick::testing::sample_pictures;
using ::testing::GoldenPictures;

// The star sequence, and codes outside it (code 0 and the shade among them), laid over the screen
// so that every stage and every bystander is met many times; row 25 column 80 holds a star.
constexpr std::array<std::uint8_t, 11> kPattern = {32, 250, 249, 7, 4, 42, 15, 'A', 176, 0, 251};

std::uint8_t pattern_code(int row, int column) {
  return kPattern[static_cast<std::size_t>(row * 7 + column) % kPattern.size()];
}

TEST(StarField, GoldenPicturesOfAPatternedScreen) {
  host::headless::HeadlessHost host;
  GoldenPictures golden("saverpick/tests/golden/star_field.txt");
  std::vector<std::pair<std::string, std::int64_t>> moments;
  for (const double seconds : {0.05, 0.5, 1.0, 2.0, 4.99}) {
    moments.emplace_back(std::to_string(seconds).substr(0, 4) + "s",
                         pc::seconds_to_cycles(seconds));
  }
  sample_pictures(host, golden, moments);
  host.press(pc::char_key('x'), 5 * pc::kPitHz);
  std::int64_t ended_at = 0;
  bool key_consumed = false;
  host.run([&] {
    console::seed_random(4711.25f);
    console::set_color(7, 0);
    console::clear_screen();
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int column = 1; column <= 80; ++column) {
        line.push_back(static_cast<char>(pattern_code(row, column)));
      }
      console::locate(row, 1);
      console::print_text(line);
    }
    console::set_color(7, 0);
    star_field();
    ended_at = host.now();
    key_consumed = ::testing::console_keys().empty();
  });
  ASSERT_EQ(golden.size(), moments.size());
  EXPECT_EQ(golden.differences(), "");
  EXPECT_TRUE(key_consumed);
  // The key ends it at the first poll after the key came.
  EXPECT_NEAR(static_cast<double>(ended_at) / pc::kPitHz, 5.0, 0.002);
}

TEST(StarField, AKeyWaitingAtTheStartEndsItBeforeAnyDraw) {
  host::headless::HeadlessHost host;
  host.type("q");
  std::uint32_t seed_before = 0;
  std::uint32_t seed_after = 1;
  host.run([&] {
    console::seed_random(1.5f);
    seed_before = ::testing::console_records().random_state;
    star_field();
    seed_after = ::testing::console_records().random_state;
  });
  EXPECT_EQ(seed_after, seed_before);
}

}  // namespace
}  // namespace saverpick
