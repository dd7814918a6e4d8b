// The host's display round: pictures shown at most once a scan on the scan grid, blink kept
// running, and looking for new pictures only when the program can have made one.
#include "hosts/common/hand_over_loop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "hosts/common/clock.h"

namespace console {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMs = 1'000'000;

Display graphics_display() {
  Display display;
  display.mode = DisplayMode::graphics_640x480;
  load_standard_colours(display);
  return display;
}

TEST(HandOverLoop, ScansOfTheOldLoop) {
  EXPECT_EQ(scan_at(DisplayMode::text_80x25, 0), 0);
  EXPECT_EQ(scan_start(DisplayMode::text_80x25, 1), 14'285'715);  // 1/70 s, rounded up
  EXPECT_EQ(scan_at(DisplayMode::text_80x25, 14'285'714), 0);
  EXPECT_EQ(scan_at(DisplayMode::text_80x25, 14'285'715), 1);
  EXPECT_EQ(scan_start(DisplayMode::text_80x25, 70), kNanosPerSecond);
  EXPECT_EQ(scan_start(DisplayMode::graphics_640x480, 60 * 3600), 3600 * kNanosPerSecond);
  EXPECT_EQ(scan_at(DisplayMode::graphics_640x480, 3600 * kNanosPerSecond - 1), 60 * 3600 - 1);
}

TEST(HandOverLoop, ShowsAPictureAtOnceUnlessOneWasShownInTheSameScan) {
  RealtimeHost host(nullptr);
  std::vector<std::uint32_t> shown;  // the top left pixel of each picture shown
  HandOverLoop loop(host, [&](const Picture& p) { shown.push_back(p.at(0, 0)); });
  EXPECT_EQ(loop.step(0), scan_start(DisplayMode::text_80x25, 1));  // the program runs: look
  EXPECT_TRUE(shown.empty());

  Display display = graphics_display();
  display.pixel(0, 0) = 15;
  host.present(display, Presentation::now);
  loop.step(100 * kMs);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], 0xFFFFFFu);

  // A change 5 ms later, in the same scan of 640x480 at 60 Hz, waits for the next scan.
  display.pixel(0, 0) = 1;
  host.present(display, Presentation::now);
  const std::int64_t next = loop.step(105 * kMs);
  EXPECT_EQ(next, scan_start(DisplayMode::graphics_640x480, 7));  // scan 6: 100 to 116.7 ms
  EXPECT_EQ(shown.size(), 1u);
  loop.step(next);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], 0x0000AAu);

  // The same picture again is neither rendered nor shown.
  host.present(display, Presentation::now);
  loop.step(next + 20 * kMs);
  EXPECT_EQ(loop.frames(), 2u);
}

// A program on a thread of its own that presents a picture and then sleeps as told.
class SleepingProgram {
 public:
  explicit SleepingProgram(RealtimeHost& host) : host_(host) { host_.attach(keys_); }
  ~SleepingProgram() {
    host_.close();
    if (sleeper_.valid()) {
      sleeper_.wait();
    }
  }
  void present_and_sleep(const Display& display, std::int64_t cycles, SleepEnd end) {
    // One program thread sleeps at a time: the sleep before must have ended (and marked the
    // program awake) before the next one marks it asleep.
    if (sleeper_.valid()) {
      sleeper_.wait();
    }
    sleeper_ = std::async(std::launch::async, [this, display, cycles, end] {
      try {
        host_.present(display, Presentation::now);
        host_.sleep_until(cycles, end);
      } catch (const HostStop&) {
      }
    });
    // Until the program sleeps; a sleep that has ended already (on a slow machine) ends the wait
    // too, instead of waiting for a state that has come and gone.
    while (host_.program_asleep_until() == RealtimeHost::kProgramAwake &&
           sleeper_.wait_for(0ms) != std::future_status::ready) {
      std::this_thread::sleep_for(1ms);
    }
  }

 private:
  RealtimeHost& host_;
  KeyBuffer keys_;
  std::future<void> sleeper_;
};

TEST(HandOverLoop, LooksForPicturesOnlyWhenTheProgramCanHaveMadeOne) {
  RealtimeHost host(nullptr);
  int pictures = 0;
  HandOverLoop loop(host, [&](const Picture&) { ++pictures; });
  SleepingProgram program(host);
  // Waiting for a key without end: nothing to look for until the host gives it one.
  program.present_and_sleep(graphics_display(), kForever, SleepEnd::deadline_or_key);
  const std::int64_t now = host.elapsed_nanos();
  EXPECT_EQ(loop.step(now), HandOverLoop::kNoDeadline);
  EXPECT_EQ(pictures, 1);
  loop.expect_picture(now);
  const std::int64_t next_scan =
      scan_start(DisplayMode::graphics_640x480, scan_at(DisplayMode::graphics_640x480, now) + 1);
  EXPECT_EQ(loop.step(now), next_scan);
  EXPECT_EQ(loop.step(now + HandOverLoop::kExpectNanos), HandOverLoop::kNoDeadline);

  // Sleeping for a second: the first scan after the sleep ends.
  host.push_key(char_key('x'));  // ends the first sleep
  Display changed = graphics_display();
  changed.pixel(5, 5) = 4;
  const std::int64_t wake = host.now_cycles() + kPitHz;
  program.present_and_sleep(changed, wake, SleepEnd::deadline);
  const std::int64_t later = host.elapsed_nanos() + 20 * kMs;  // in a later scan
  const std::int64_t after_wake = loop.step(later);
  EXPECT_EQ(pictures, 2);
  EXPECT_EQ(after_wake,
            scan_start(DisplayMode::graphics_640x480,
                       scan_at(DisplayMode::graphics_640x480, nanos_from_cycles(wake) - 1) + 1));
}

TEST(HandOverLoop, AProgramThatDrawsAllTheTimeIsShownOnceEveryScan) {
  // The program presents a new picture every millisecond; the loop runs at the times it asks
  // for (a little late, as a real one wakes) and shows 60 pictures a second in 640x480 and 70 in
  // text mode.
  for (const DisplayMode mode : {DisplayMode::graphics_640x480, DisplayMode::text_80x25}) {
    RealtimeHost host(nullptr);
    std::int64_t shown = 0;
    HandOverLoop loop(host, [&](const Picture&) { ++shown; });
    Display display = graphics_display();
    display.mode = mode;
    std::int64_t now = 0;
    std::int64_t next = 0;
    std::uint8_t colour = 0;
    for (std::int64_t t = 0; t < 10 * kNanosPerSecond; t += kMs) {
      display.pixel(0, 0) = colour;
      display.cell(0, 0).code = colour;
      ++colour;
      host.present(display, Presentation::now);
      if (t >= next) {
        now = t;
        next = loop.step(now);
        ASSERT_GT(next, now);
      }
    }
    EXPECT_EQ(shown, mode == DisplayMode::text_80x25 ? 700 : 600);
  }
}

TEST(HandOverLoop, ABlinkingTextScreenIsRedrawnAtEachBlinkPhase) {
  RealtimeHost host(nullptr);
  int pictures = 0;
  HandOverLoop loop(host, [&](const Picture&) { ++pictures; });
  SleepingProgram program(host);
  Display display;
  load_standard_colours(display);
  display.cell(0, 0) = {'A', 0x87};  // blinking
  program.present_and_sleep(display, kForever, SleepEnd::deadline_or_key);
  const std::int64_t phase_change = loop.step(0);
  EXPECT_EQ(pictures, 1);
  // Blink phases last 8 refreshes of 70 Hz.
  EXPECT_EQ(phase_change, 8 * kNanosPerSecond / 70 + 1);
  EXPECT_EQ(loop.step(phase_change - 1'000), phase_change);
  EXPECT_EQ(pictures, 1);
  loop.step(phase_change);
  EXPECT_EQ(pictures, 2);
  EXPECT_TRUE(shows_blinking(display));
  display.cell(0, 0).attribute = 0x07;
  EXPECT_FALSE(shows_blinking(display));
}

TEST(HandOverLoop, APictureTakenForAScreenshotIsStillShown) {
  RealtimeHost host(nullptr);
  int pictures = 0;
  HandOverLoop loop(host, [&](const Picture&) { ++pictures; });
  Display display;
  load_standard_colours(display);
  host.present(display, Presentation::now);
  EXPECT_EQ(loop.picture_at(0).width, 720);
  loop.step(0);
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace console
