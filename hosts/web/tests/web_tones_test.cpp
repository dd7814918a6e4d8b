// The page's tone schedule: when tones start and leave the queue, that each is handed over once
// and whole, and the program's sample clock.
#include "hosts/web/web_tones.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "pc/timing.h"

namespace host::web {

void PrintTo(const ScheduledTone& tone, std::ostream* out) {
  *out << "{sample " << tone.first_sample << ", cycles " << tone.start_cycles << "-"
       << tone.end_cycles << ", divisor " << tone.divisor << "}";
}

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kLead = 59659;  // 50 ms
constexpr std::int64_t kUnit = pc::kCyclesPerToneUnit;

// The first sample of a cycle early in a run, where the plain product cannot overflow.
std::int64_t first_sample(std::int64_t cycles) {
  return (cycles * kRate + pc::kPitHz - 1) / pc::kPitHz;
}

TEST(ToneSchedule, TonesGoOverWholeOnceQueuedAndLeaveTheQueueAsTheyEnd) {
  pc::ToneQueue queue;
  ToneSchedule schedule(queue, kRate, kLead);
  EXPECT_TRUE(schedule.take(0).empty());
  EXPECT_EQ(schedule.next_end(), pc::kForever);

  // Two tones queued together: the second follows the first at once.
  queue.try_push({1193, 1, 1000});
  queue.try_push({596, 2, 1100});
  const std::int64_t start = 1000 + kLead;
  const std::vector<ScheduledTone> together = {
      {first_sample(start), start, start + kUnit, 1193},
      {first_sample(start + kUnit), start + kUnit, start + 3 * kUnit, 596},
  };
  EXPECT_EQ(schedule.take(1200), together);
  EXPECT_TRUE(schedule.take(1300).empty());  // handed over once
  EXPECT_EQ(schedule.next_end(), start + kUnit);

  // Each stays in the queue until it has ended on the program's clock.
  EXPECT_TRUE(schedule.take(start + kUnit - 1).empty());
  EXPECT_EQ(queue.size(), 2u);
  schedule.take(start + kUnit);
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(schedule.next_end(), start + 3 * kUnit);

  // A tone queued less than the lead before the one before it ends waits for it; one queued to a
  // silent speaker starts the lead after it was queued. A silent divisor takes its time as well.
  queue.try_push({1, 1, start + 2 * kUnit - kLead});
  EXPECT_EQ(schedule.take(start + kUnit + 5),
            (std::vector<ScheduledTone>{
                {first_sample(start + 3 * kUnit), start + 3 * kUnit, start + 4 * kUnit, 1}}));
  const std::int64_t later = start + 10 * kUnit;
  schedule.take(later);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(schedule.next_end(), pc::kForever);
  queue.try_push({2711, 32, later});
  EXPECT_EQ(schedule.take(later),
            (std::vector<ScheduledTone>{
                {first_sample(later + kLead), later + kLead, later + kLead + 32 * kUnit, 2711}}));
}

TEST(ToneSchedule, AFullQueueGoesOverInOneTake) {
  pc::ToneQueue queue;
  ToneSchedule schedule(queue, kRate, kLead);
  for (std::uint32_t i = 0; i < pc::ToneQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.try_push({100 + i, 1, 0}));
  }
  const std::vector<ScheduledTone>& tones = schedule.take(0);
  ASSERT_EQ(tones.size(), pc::ToneQueue::kCapacity);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].start_cycles, kLead + static_cast<std::int64_t>(i) * kUnit) << i;
    EXPECT_EQ(tones[i].divisor, 100 + i) << i;
  }
}

// Sample n stands for cycle floor(n x 1193182 / rate): the first sample of a cycle is the first
// whose cycle is at or after it, to the sample, also years into a run.
TEST(ToneSchedule, FirstSampleOfACycleIsExact) {
  pc::ToneQueue queue;
  for (const int rate : {8000, 44100, 48000, 96000}) {
    const ToneSchedule schedule(queue, rate, kLead);
    const auto cycle_of = [rate](std::int64_t n) {
      return n / rate * pc::kPitHz + n % rate * pc::kPitHz / rate;
    };
    const std::int64_t year = 365LL * 86400 * pc::kPitHz;
    for (const std::int64_t base : {std::int64_t{0}, pc::kPitHz - 300, 1000 * year}) {
      for (std::int64_t cycles = base; cycles < base + 600; ++cycles) {
        const std::int64_t n = schedule.first_sample_from(cycles);
        ASSERT_GE(cycle_of(n), cycles) << rate << " Hz, cycle " << cycles;
        ASSERT_LT(cycle_of(n - 1), cycles) << rate << " Hz, cycle " << cycles;
      }
    }
  }
}

}  // namespace
}  // namespace host::web
