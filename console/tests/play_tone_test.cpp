// play_tone: tones play beside the program, the queue of 32 makes the 33rd call wait, the end of
// the program waits for the last tone, and a frequency below 37 Hz is an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/timing.h"
#include "pc/tone_player.h"

namespace console {

void PrintTo(const pc::PlayedTone& tone, std::ostream* out) {
  *out << "{start " << tone.start_cycles << ", divisor " << tone.divisor << ", " << tone.units
       << " units}";
}

namespace {

TEST(PlayTone, ClicksPlayBesideTheProgramAndBeforeItEnds) {
  host::headless::HeadlessHost host;
  host.start_seconds = 0;  // tick edges at whole multiples of 65536 cycles
  std::int64_t returned_at = -1;
  const RunResult result = host.run([&] {
    play_tone(100, 0.03);
    play_tone(37, 0.01);
    returned_at = host.now();
    wait_seconds(0.05);  // the speaker is silent again long before this tick edge
    play_tone(440, 1);
    play_tone(440, 0);
  });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(returned_at, 0);  // play_tone never waited for the speaker
  const std::int64_t second_call = pc::kCyclesPerTick;
  const std::vector<pc::PlayedTone> expected = {
      {0, 11931, 1},
      {2048, 32248, 1},         // follows the first click at once
      {second_call, 2711, 32},  // queued to a silent speaker: starts when queued
      {second_call + 32 * 2048, 2711, 1},
  };
  EXPECT_EQ(host.played_tones(), expected);
  // The end of the program waited for the last tone to finish.
  EXPECT_EQ(host.now(), second_call + 33 * 2048);
}

TEST(PlayTone, TheThirtyThirdToneWaitsForTheFirstToFinish) {
  host::headless::HeadlessHost host;
  std::vector<std::int64_t> returns;
  host.run([&] {
    for (int i = 0; i < 34; ++i) {
      play_tone(200 + i, 3.0 / 32);  // three units each
      returns.push_back(host.now());
    }
  });
  ASSERT_EQ(returns.size(), 34u);
  EXPECT_EQ(returns[31], 0);         // 32 tones fit, the first of them sounding
  EXPECT_EQ(returns[32], 3 * 2048);  // a place is free once the first has played
  EXPECT_EQ(returns[33], 6 * 2048);
  ASSERT_EQ(host.played_tones().size(), 34u);
  for (int i = 0; i < 34; ++i) {
    EXPECT_EQ(host.played_tones()[i].start_cycles, i * 3 * 2048);
    EXPECT_EQ(host.played_tones()[i].divisor, static_cast<std::uint32_t>(pc::kPitHz / (200 + i)));
  }
}

TEST(PlayTone, BelowThirtySevenHertzStopsWithCodeFive) {
  host::headless::HeadlessHost host;
  bool returned = false;
  const RunResult result = host.run([&] {
    play_tone(36, 1);
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_TRUE(host.played_tones().empty());
}

}  // namespace
}  // namespace console
