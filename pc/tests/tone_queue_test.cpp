// Speaker tones: lengths and divisors, the queue of 32, playing beside the program and the drain
// at program end.
#include "pc/tone_queue.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/tone_player.h"

namespace console {

void PrintTo(const PlayedTone& tone, std::ostream* out) {
  *out << "{start " << tone.start_cycles << ", divisor " << tone.divisor << ", " << tone.units
       << " units}";
}

namespace {

TEST(ToneLength, UnitsAndDivisors) {
  struct Case {
    int frequency_hz;
    double duration_ticks;
    std::uint32_t divisor;
    std::uint32_t units;
  };
  const Case cases[] = {
      {100, 0.03, 11931, 1},     // 0.96 units round to 1
      {37, 0.01, 32248, 1},      // 0.32 units round to 0; at least 1
      {440, 0, 2711, 1},         // no length still sounds one unit
      {1000, 1, 1193, 32},       // one clock tick
      {2000, 2.5 / 32, 596, 2},  // 2.5 units: ties go to the even count
      {2000, 3.5 / 32, 596, 4},
      {32767, 0.5, 36, 16},
      {440, -3, 2711, 1},  // negative and NaN lengths sound one unit as well
      {440, std::numeric_limits<double>::quiet_NaN(), 2711, 1},
      {440, 1e12, 2711, 4294967295u},  // held at what 32 bits count
  };
  for (const Case& c : cases) {
    const Tone tone = make_tone(c.frequency_hz, c.duration_ticks);
    EXPECT_EQ(tone.divisor, c.divisor) << c.frequency_hz;
    EXPECT_EQ(tone.units, c.units) << c.frequency_hz << " Hz, " << c.duration_ticks;
  }
}

TEST(PlayTone, ClicksPlayBesideTheProgramAndBeforeItEnds) {
  HeadlessHost host;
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
  const std::int64_t second_call = kCyclesPerTick;
  const std::vector<PlayedTone> expected = {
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
  HeadlessHost host;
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
    EXPECT_EQ(host.played_tones()[i].divisor, static_cast<std::uint32_t>(kPitHz / (200 + i)));
  }
}

TEST(PlayTone, BelowThirtySevenHertzStopsWithCodeFive) {
  HeadlessHost host;
  bool returned = false;
  const RunResult result = host.run([&] {
    play_tone(36, 1);
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_TRUE(host.played_tones().empty());
}

TEST(ToneQueue, ShowsTheTonesBehindTheFrontInOrder) {
  ToneQueue queue;
  EXPECT_FALSE(queue.at(0));
  for (std::uint32_t i = 1; i <= ToneQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.try_push(Tone{i}));
  }
  queue.pop_front();
  queue.pop_front();
  ASSERT_TRUE(queue.try_push(Tone{33}));  // the places wrap around
  EXPECT_EQ(queue.front()->divisor, 3u);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    ASSERT_TRUE(queue.at(i)) << i;
    EXPECT_EQ(queue.at(i)->divisor, i + 3) << i;
  }
  EXPECT_FALSE(queue.at(queue.size()));
}

// One thread appends tones as fast as the queue takes them, another plays them by a clock of
// its own; every tone must come out once, in order.
TEST(ToneQueueThreads, ConcurrentProducerAndPlayerLoseAndDuplicateNothing) {
  constexpr std::uint32_t kTones = 200000;
  ToneQueue queue;
  std::vector<PlayedTone> played;
  played.reserve(kTones);
  std::thread player([&] {
    TonePlayer tone_player(queue);
    std::int64_t now = 0;
    while (played.size() < kTones) {
      now += 1024;  // half a unit: single-unit tones end every second step
      tone_player.advance_to(now, [&](const PlayedTone& tone) { played.push_back(tone); });
    }
  });
  std::thread producer([&] {
    for (std::uint32_t i = 1; i <= kTones; ++i) {
      while (!queue.try_push(Tone{i, 1 + i % 3})) {
        std::this_thread::yield();
      }
    }
  });
  producer.join();
  player.join();
  ASSERT_EQ(played.size(), kTones);
  for (std::uint32_t i = 1; i <= kTones; ++i) {
    ASSERT_EQ(played[i - 1].divisor, i);
    ASSERT_EQ(played[i - 1].units, 1 + i % 3);
  }
}

}  // namespace
}  // namespace console
