// Speaker tones: lengths and divisors, the queue of 32 and its two threads.
#include "pc/tone_queue.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include "pc/tone_player.h"

namespace pc {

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
}  // namespace pc
