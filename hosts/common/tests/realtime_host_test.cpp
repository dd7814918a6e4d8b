// The program side of a real-time host: sleeps that end for keys, on time or for closing, and the
// hand-over of pictures to the host's thread.
#include "hosts/common/realtime_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "pc/tone_queue.h"

namespace console {
namespace {

using namespace std::chrono_literals;

TEST(RealtimeHost, KeysTypedBeforeTheProgramAttachedArriveInOrder) {
  RealtimeHost host(nullptr);
  host.push_key(char_key('a'));
  host.push_key(extended_key(scan::kUp));
  KeyBuffer keys;
  host.attach(keys);
  host.push_key(char_key('b'));
  EXPECT_EQ(keys.pop(), char_key('a'));
  EXPECT_EQ(keys.pop(), extended_key(scan::kUp));
  EXPECT_EQ(keys.pop(), char_key('b'));
  EXPECT_EQ(keys.pop(), std::nullopt);
}

TEST(RealtimeHost, AFloodOfKeysQueuesAtMostFifteen) {
  RealtimeHost host(nullptr);
  for (int i = 0; i < 10'000; ++i) {
    host.push_key(char_key('a'));  // before the program attached its buffer
  }
  KeyBuffer keys;
  host.attach(keys);
  EXPECT_EQ(keys.size(), KeyBuffer::kCapacity);
  for (int i = 0; i < 10'000; ++i) {
    host.push_key(char_key('b'));
  }
  EXPECT_EQ(keys.size(), KeyBuffer::kCapacity);
  EXPECT_EQ(keys.pop(), char_key('a'));
}

TEST(RealtimeHost, SleepRunsToItsTimeUnlessAKeyMayEndIt) {
  RealtimeHost host(nullptr);
  KeyBuffer keys;
  host.attach(keys);
  const std::int64_t tick_away = host.now_cycles() + kCyclesPerTick;
  host.push_key(char_key('k'));  // waits in the buffer, but this sleep does not look at keys
  host.sleep_until(tick_away, SleepEnd::deadline);
  EXPECT_GE(host.now_cycles(), tick_away);

  // A sleep that ends on keys: a key that comes later ends a sleep without end.
  keys.pop();
  auto sleeper = std::async(std::launch::async,
                            [&] { host.sleep_until(kForever, SleepEnd::deadline_or_key); });
  std::this_thread::sleep_for(20ms);
  host.push_key(char_key('k'));
  const bool woke = sleeper.wait_for(5s) == std::future_status::ready;
  host.close();  // lets a sleeper that missed the key go, so a failure does not hang
  EXPECT_TRUE(woke);
}

TEST(RealtimeHost, ClosingEndsEverySleepAndStopsTheProgram) {
  for (const bool wake_on_key : {false, true}) {
    RealtimeHost host(nullptr);
    KeyBuffer keys;
    host.attach(keys);
    auto sleeper = std::async(std::launch::async, [&] {
      try {
        host.sleep_until(kForever, wake_on_key ? SleepEnd::deadline_or_key : SleepEnd::deadline);
      } catch (const HostStop&) {
        return true;
      }
      return false;
    });
    std::this_thread::sleep_for(20ms);
    host.close();
    ASSERT_EQ(sleeper.wait_for(5s), std::future_status::ready) << wake_on_key;
    EXPECT_TRUE(sleeper.get()) << wake_on_key;
    Display display;
    EXPECT_THROW(host.present(display, Presentation::now), HostStop);
  }
}

TEST(RealtimeHost, TonesWaitForTheMainThreadToOpenTheAudioDevice) {
  RealtimeHost host(nullptr);
  ToneQueue tones;
  EXPECT_FALSE(host.audio_wanted());
  auto attacher = std::async(std::launch::async, [&] { return host.attach_tones(tones); });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(attacher.wait_for(0s), std::future_status::timeout);
  EXPECT_TRUE(host.audio_wanted());
  host.use_audio(nullptr);  // no device: the console times the tones itself
  const bool released = attacher.wait_for(5s) == std::future_status::ready;
  host.close();  // lets a waiter that missed the device go, so a failure does not hang
  ASSERT_TRUE(released);
  EXPECT_FALSE(attacher.get());

  RealtimeHost closing(nullptr);
  auto waiting = std::async(std::launch::async, [&] { return closing.attach_tones(tones); });
  std::this_thread::sleep_for(20ms);
  closing.close();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
}

TEST(RealtimeHost, UnforcedPicturesAreCopiedOnceJustBeforeTheHostLooksForcedOnesAlways) {
  RealtimeHost host(nullptr);
  Display display;
  Display shown;
  EXPECT_FALSE(host.take_display(shown));
  display.cell(0, 0).code = 'A';
  host.present(display, Presentation::when_due);  // the first picture is always copied
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.cell(0, 0).code, 'A');

  // The host looks in a second: a picture that may be skipped is not copied yet ...
  const std::int64_t look = host.elapsed_nanos() + 1'000'000'000;
  host.set_next_look(look);
  display.cell(0, 0).code = 'B';
  host.present(display, Presentation::when_due);
  EXPECT_FALSE(host.take_display(shown));
  // ... but one that must be shown is.
  display.cell(0, 0).code = 'C';
  host.present(display, Presentation::now);
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.cell(0, 0).code, 'C');

  // Looking now (the last copy long enough ago): the first unforced picture is copied, the next
  // ones not (the copy for this look is made); nor are any while the host does not look at all.
  std::this_thread::sleep_for(10ms);
  host.set_next_look(host.elapsed_nanos());
  display.cell(0, 0).code = 'D';
  host.present(display, Presentation::when_due);
  display.cell(0, 0).code = 'E';
  host.present(display, Presentation::when_due);
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.cell(0, 0).code, 'D');
  host.set_next_look(RealtimeHost::kNever);
  host.present(display, Presentation::when_due);
  EXPECT_FALSE(host.take_display(shown));

  // A picture not copied yet is copied before a sleep that lasts into the host's next look, not
  // before one that ends well before it.
  KeyBuffer keys;
  host.attach(keys);
  host.set_next_look(host.elapsed_nanos() + 50'000'000);
  display.cell(0, 0).code = 'F';
  host.present(display, Presentation::when_due);
  host.sleep_until(host.now_cycles() + kPitHz / 1000, SleepEnd::deadline);
  EXPECT_FALSE(host.take_display(shown));
  host.sleep_until(host.now_cycles() + kPitHz / 10, SleepEnd::deadline);
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.cell(0, 0).code, 'F');
}

TEST(RealtimeHost, APictureAsShownAlreadyIsNotHandedOverAgain) {
  RealtimeHost host(nullptr);
  Display display;
  display.mode = DisplayMode::graphics_640x480;
  Display shown;
  host.present(display, Presentation::now);  // the first picture counts even if blank
  ASSERT_TRUE(host.take_display(shown));
  host.present(display, Presentation::now);
  EXPECT_FALSE(host.take_display(shown));
  // Changes far apart arrive, each with the blocks around it only.
  display.pixel(1, 0) = 3;
  display.pixel(639, 479) = 9;
  host.present(display, Presentation::now);
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.pixels, display.pixels);
  display.dac[0] = {1, 1, 1};  // a colour alone is a change too
  host.present(display, Presentation::now);
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.dac[0], (Rgb6{1, 1, 1}));
}

TEST(RealtimeHost, TheHostSeesWhenTheProgramCanPresentAndCanWaitForIt) {
  RealtimeHost host(nullptr);
  KeyBuffer keys;
  host.attach(keys);
  EXPECT_EQ(host.program_asleep_until(), RealtimeHost::kProgramAwake);
  auto program = std::async(std::launch::async, [&] {
    host.sleep_until(kForever, SleepEnd::deadline_or_key);
    Display display;
    display.cell(0, 0).code = 'K';
    host.present(display, Presentation::now);
    host.sleep_until(host.now_cycles() + kPitHz, SleepEnd::deadline);
  });
  while (host.program_asleep_until() == RealtimeHost::kProgramAwake) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(host.program_asleep_until(), RealtimeHost::kProgramAsleep);
  host.push_key(char_key('k'));
  EXPECT_TRUE(host.wait_for_picture(host.elapsed_nanos() + 5'000'000'000));
  Display shown;
  ASSERT_TRUE(host.take_display(shown));
  EXPECT_EQ(shown.cell(0, 0).code, 'K');
  while (host.program_asleep_until() == RealtimeHost::kProgramAwake) {
    std::this_thread::sleep_for(1ms);
  }
  // Sleeping for a second now; a wait for a picture in the meantime runs out.
  EXPECT_GT(host.program_asleep_until(), host.elapsed_nanos() + 500'000'000);
  EXPECT_FALSE(host.wait_for_picture(host.elapsed_nanos() + 10'000'000));
  host.close();
  EXPECT_THROW(program.get(), HostStop);
}

TEST(RealtimeHost, CopiesWhatTheModeShows) {
  Display from;
  from.mode = DisplayMode::graphics_640x200;
  from.pixel(639, 199) = 12;
  from.pixel(0, 200) = 9;  // below the 200 rows of this mode
  from.dac[3] = {1, 2, 3};
  Display to;
  copy_visible(from, to);
  EXPECT_EQ(to.mode, DisplayMode::graphics_640x200);
  EXPECT_EQ(to.pixel(639, 199), 12);
  EXPECT_EQ(to.pixel(0, 200), 0);
  EXPECT_EQ(to.dac[3], (Rgb6{1, 2, 3}));

  from.mode = DisplayMode::vga_320x200;
  from.vga_memory[64000 - 1] = 200;
  copy_visible(from, to);
  EXPECT_EQ(to.vga_memory[64000 - 1], 200);
}

TEST(RealtimeHost, ClockStartsAtZeroAndCountsFromLocalMidnight) {
  RealtimeHost host(nullptr);
  const std::int64_t first = host.now_cycles();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, kPitHz);  // well within the first second
  EXPECT_GE(host.now_cycles(), first);
  EXPECT_GE(host.start_seconds_since_midnight(), 0.0);
  EXPECT_LT(host.start_seconds_since_midnight(), 86400.0);
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST(RealtimeHost, WhilePausedTheClockStandsStillAndSleepsWaitThenGoOnWithoutAJump) {
  RealtimeHost host(nullptr);
  KeyBuffer keys;
  host.attach(keys);
  host.pause();
  const std::int64_t at_pause = host.now_cycles();
  const std::int64_t due = at_pause + kPitHz / 100;  // 10 ms of the program's time
  auto sleeper =
      std::async(std::launch::async, [&] { host.sleep_until(due, SleepEnd::deadline_or_key); });
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(host.now_cycles(), at_pause);  // the clock has not moved
  EXPECT_EQ(sleeper.wait_for(0s), std::future_status::timeout);
  host.resume();
  const bool woke = sleeper.wait_for(5s) == std::future_status::ready;
  host.close();
  ASSERT_TRUE(woke);
  // The program's time goes on from where it stood: the 60 ms of pause are not in it.
  EXPECT_LT(host.now_cycles() - at_pause, kPitHz / 20);
  EXPECT_FALSE(host.paused());
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST(RealtimeHost, AHoldLastsWhileAnyReasonHoldsAndClosingEndsIt) {
  RealtimeHost host(nullptr);
  KeyBuffer keys;
  host.attach(keys);
  host.hold(RealtimeHost::HoldReason::too_small, true);
  host.pause();
  host.resume();  // the other reason alone keeps holding
  EXPECT_TRUE(host.paused());
  EXPECT_TRUE(host.held(RealtimeHost::HoldReason::too_small));
  EXPECT_FALSE(host.held(RealtimeHost::HoldReason::user));
  auto sleeper = std::async(std::launch::async, [&] {
    try {
      host.sleep_until(host.now_cycles() + 1, SleepEnd::deadline);
    } catch (const HostStop&) {
      return true;
    }
    return false;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(sleeper.wait_for(0s), std::future_status::timeout);
  host.close();
  ASSERT_EQ(sleeper.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(sleeper.get());
}

}  // namespace
}  // namespace console
