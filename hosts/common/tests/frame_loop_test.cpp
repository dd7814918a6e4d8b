// The host's display round: pictures shown at most once a scan, blink kept running, deadlines.
#include "hosts/common/frame_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/clock.h"

namespace console {
namespace {

constexpr std::int64_t kMs = 1'000'000;

struct Shown {
  std::vector<std::uint32_t> first_pixels;  // the top left pixel of each picture shown
};

TEST(FrameLoop, ShowsTheFirstPictureAtOnceAndLaterOnesOnceAScan) {
  RealtimeHost host(nullptr);
  Shown shown;
  FrameLoop loop(host, [&](const Picture& p) { shown.first_pixels.push_back(p.at(0, 0)); });
  EXPECT_EQ(loop.step(0), FrameLoop::kNoDeadline);  // nothing to show yet
  EXPECT_TRUE(shown.first_pixels.empty());

  Display display;
  display.mode = DisplayMode::graphics_640x480;
  load_standard_colours(display);
  display.pixel(0, 0) = 15;
  host.present(display, Presentation::now);
  EXPECT_EQ(loop.step(100 * kMs), FrameLoop::kNoDeadline);
  ASSERT_EQ(shown.first_pixels.size(), 1u);
  EXPECT_EQ(shown.first_pixels[0], 0xFFFFFFu);

  // A change 5 ms later waits for the next scan of 640x480 at 60 Hz.
  display.pixel(0, 0) = 1;
  host.present(display, Presentation::now);
  const std::int64_t next = loop.step(105 * kMs);
  EXPECT_EQ(next, 100 * kMs + kNanosPerSecond / 60);
  EXPECT_EQ(shown.first_pixels.size(), 1u);
  EXPECT_EQ(loop.step(next), FrameLoop::kNoDeadline);
  ASSERT_EQ(shown.first_pixels.size(), 2u);
  EXPECT_EQ(shown.first_pixels[1], 0x0000AAu);
  EXPECT_EQ(loop.frames(), 2u);
}

TEST(FrameLoop, ABlinkingTextScreenIsRedrawnAtEachBlinkPhase) {
  RealtimeHost host(nullptr);
  int pictures = 0;
  FrameLoop loop(host, [&](const Picture&) { ++pictures; });
  Display display;
  load_standard_colours(display);
  display.cell(0, 0) = {'A', 0x87};  // blinking
  host.present(display, Presentation::now);
  const std::int64_t phase_change = loop.step(0);
  EXPECT_EQ(pictures, 1);
  // Blink phases last 8 refreshes of 70 Hz.
  EXPECT_EQ(phase_change, 8 * kNanosPerSecond / 70 + 1);
  EXPECT_EQ(loop.step(phase_change - 1'000), phase_change);
  EXPECT_EQ(pictures, 1);
  loop.step(phase_change);
  EXPECT_EQ(pictures, 2);

  display.cell(0, 0).attribute = 0x07;  // no blink, no cursor: nothing to wake for
  host.present(display, Presentation::now);
  EXPECT_EQ(loop.step(phase_change + kNanosPerSecond), FrameLoop::kNoDeadline);
  EXPECT_FALSE(shows_blinking(display));
}

TEST(FrameLoop, APictureTakenForAScreenshotIsStillShown) {
  RealtimeHost host(nullptr);
  int pictures = 0;
  FrameLoop loop(host, [&](const Picture&) { ++pictures; });
  Display display;
  load_standard_colours(display);
  host.present(display, Presentation::now);
  EXPECT_EQ(loop.picture_at(0).width, 720);
  loop.step(0);
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace console
