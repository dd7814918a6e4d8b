// The clock tick and waits, the random generator, the number model and program end.
#include <gtest/gtest.h>

#include <cmath>

#include "console/console.h"
#include "console/detail/machine.h"
#include "hosts/headless/headless_host.h"
#include "testing/screen.h"

namespace console {
namespace {

TEST(Clock, WaitSecondsEndsOnTickEdges) {
  host::headless::HeadlessHost host;
  host.start_seconds = 0;
  host.run([&host] {
    wait_seconds(0);
    EXPECT_EQ(host.now(), 0);
    wait_seconds(0.054);  // rounds to one tick: at a tick edge the next edge is a whole tick away
    EXPECT_EQ(host.now(), pc::kCyclesPerTick);
    spend_reference_time(0.01);  // now between two edges
    wait_seconds(0.05);
    EXPECT_EQ(host.now(), 2 * pc::kCyclesPerTick);
    wait_seconds(0.08);  // 1.46 ticks round to 1
    EXPECT_EQ(host.now(), 3 * pc::kCyclesPerTick);
    wait_seconds(1);  // 18.2 ticks round to 18
    EXPECT_EQ(host.now(), 21 * pc::kCyclesPerTick);
  });
}

TEST(Clock, TimerSecondsCountsTicksSinceMidnight) {
  host::headless::HeadlessHost host;
  host.start_seconds = 3600;
  host.type("k");
  host.run([] {
    const float start = timer_seconds();
    EXPECT_NEAR(start, 3600, 0.06);
    wait_seconds(0.05);
    EXPECT_NEAR(timer_seconds() - start, 0.0549254932, 0.008);
    EXPECT_EQ(read_key(), "k") << "waits leave keys in the buffer";
  });
}

// The tick count wraps at midnight, as the PC's does: a run that starts just before it counts the
// new day from 0, and waits across it last as long as any other. The timer's ticks come
// 1193182 / 65536 times a second, so the count reaches 0x1800B0 at 86399.853 s.
TEST(Clock, TimerSecondsWrapsAtMidnight) {
  const struct {
    double start;  // seconds since midnight at program start
    double wait;   // then waited
    double shown;  // what timer_seconds gives after the wait
  } cases[] = {
      {86399.5, 1, 0.604},    {86399.8, 0, 86399.943},   {86399.9, 0, 0},
      {86399.9, 0.06, 0.055}, {86399.0, 0.5, 86399.613}, {0, 1, 0.989},
      {43200, 1, 43201.043},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.start << " wait " << c.wait);
    host::headless::HeadlessHost host;
    host.start_seconds = c.start;
    float shown = -1;
    host.run([&] {
      wait_seconds(c.wait);
      shown = timer_seconds();
    });
    EXPECT_NEAR(shown, c.shown, 0.01);
    const auto ticks = static_cast<std::int64_t>(std::nearbyint(c.wait * 18.20648193359375));
    EXPECT_GT(host.now(), (ticks - 1) * pc::kCyclesPerTick);
    EXPECT_LE(host.now(), ticks * pc::kCyclesPerTick);
  }
}

TEST(Random, SequenceFromSeedZero) {
  host::headless::HeadlessHost host;
  host.run([] {
    seed_random(0.0f);
    EXPECT_EQ(random_number(), 0.0);
    EXPECT_NEAR(random_number(), 0.03138, 0.00001);
    seed_random(0.0f);
    EXPECT_EQ(random_number(), 0.0) << "reseeding restarts the sequence";
    // The seed is the bit pattern of the single-precision value.
    seed_random(1.0f);
    EXPECT_EQ(machine().seed, 0x3F800000u);
    for (int i = 0; i < 1000; ++i) {
      const double r = random_number();
      ASSERT_GE(r, 0.0);
      ASSERT_LT(r, 1.0);
    }
  });
}

TEST(Numbers, StoringRealsIntoIntegers) {
  const struct {
    double value;
    std::int16_t stored;
  } cases[] = {{1.5, 2},           {2.5, 2},   {3.5, 4},     {-2.5, -2},
               {1.4, 1},           {-0.5, 0},  {0.5, 0},     {32767.4, 32767},
               {-32768.4, -32768}, {40000, 0}, {32767.5, 0}, {-32768.6, 0}};
  for (const auto& c : cases) {
    std::int16_t variable = 0;
    pc::store_int16(variable, c.value);
    EXPECT_EQ(variable, c.stored) << c.value;
  }
  std::int16_t kept = 123;
  pc::store_int16(kept, 1e9);
  EXPECT_EQ(kept, 123) << "overflow leaves the old value";
}

TEST(Numbers, IntegerPartTruncatesAnyReal) {
  const struct {
    double value;
    double part;
  } cases[] = {
      {-2.9, -2},
      {24.999, 24},
      {0.999, 0},
      {-0.5, 0},
      {32767.9, 32767},
      {3e9, 3e9},
      {-1e10, -1e10},
      {4294967296.7, 4294967296},
      {-2147483649.5, -2147483649},
      {1e300, 1e300},
      {-1e300, -1e300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::int_part(c.value), c.part) << c.value;
  }
  // Stored into a 16-bit integer by the usual rule: beyond its range the variable keeps its value.
  std::int16_t kept = 7;
  pc::store_int16(kept, pc::int_part(3e9));
  EXPECT_EQ(kept, 7);
  EXPECT_EQ(pc::to_int16(1 + pc::int_part(24.999)), 25);
}

TEST(Numbers, IntegerDivisionRoundsOperandsAndTruncates) {
  host::headless::HeadlessHost host;
  host.run([] {
    EXPECT_EQ(int_divide(-2, 5), 0);
    EXPECT_EQ(int_divide(-7, 2), -3);
    EXPECT_EQ(int_divide(7.5, 2.5), 4);  // 8 div 2
    EXPECT_EQ(int_divide(9, -4), -2);
  });
  EXPECT_EQ(host.run([] { int_divide(1, 0); }).exit_code, 11);
  EXPECT_EQ(host.run([] { int_divide(40000, 2); }).exit_code, 6);
}

TEST(ProgramEnd, ErrorStopReturnsToTheStartModeAndReportsThePlace) {
  host::headless::HeadlessHost host;
  const RunResult result = host.run([] {
    set_screen_mode(12);
    locate(31);
  });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.message, "Error 5 at pgm-ctr: 2");
  EXPECT_EQ(host.display().mode, pc::DisplayMode::text_80x25);
  EXPECT_EQ(machine().mode, ScreenMode::text);
  // The switch back blanked the screen, and the message stands on the second row.
  EXPECT_EQ(testing::screen_text(host.display()),
            "\nError 5 at pgm-ctr: 2\n" + std::string(23, '\n'));
}

TEST(ProgramEnd, ErrorStopInAModeSetThroughTheVideoBiosStillShowsItsMessage) {
  host::headless::HeadlessHost host;
  const RunResult result = host.run([] {
    set_register(1, 0x13);
    call_interrupt(16);
    locate(0);
  });
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(host.display().mode, pc::DisplayMode::text_80x25);
  EXPECT_EQ(testing::screen_text(host.display()),
            "\nError 5 at pgm-ctr: 3\n" + std::string(23, '\n'));
}

TEST(ProgramEnd, EndProgramAfterReturningToTextModeSwitchesNothing) {
  host::headless::HeadlessHost host;
  const RunResult result = host.run([] {
    set_screen_mode(8);
    set_screen_mode(0);
    print_text("still here");
    end_program();
  });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(testing::row_text(host.display(), 1).substr(0, 10), "still here");
}

TEST(ProgramEnd, EndProgramInGraphicsRestoresTextMode) {
  host::headless::HeadlessHost host;
  host.run([] {
    set_screen_mode(12);
    end_program();
  });
  EXPECT_EQ(host.display().mode, pc::DisplayMode::text_80x25);
}

TEST(ProgramEnd, TimeBudgetStopsAProgramThatWaitsForever) {
  host::headless::HeadlessHost host;
  host.time_budget_cycles = 10 * pc::kCyclesPerTick;
  const RunResult result = host.run([] { wait_keys(1); });
  EXPECT_FALSE(result.ended);
}

}  // namespace
}  // namespace console
