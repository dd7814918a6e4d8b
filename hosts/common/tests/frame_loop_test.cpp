// The one loop, stepped by hand with an injected clock (no real sleeps): a program on its fiber
// runs up to each moment the loop shows, pictures are shown at most once a scan on the scan grid,
// the loop wakes only for what the program waits for, and keys reach a waiting program at once.
#include "hosts/common/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "hosts/common/clock.h"

namespace host {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr double kStart = 36000.0;

TEST(FrameLoop, ScansFollowAGridFromTheStart) {
  EXPECT_EQ(scan_at(pc::DisplayMode::text_80x25, 0), 0);
  EXPECT_EQ(scan_start(pc::DisplayMode::text_80x25, 1), 14'285'715);  // 1/70 s, rounded up
  EXPECT_EQ(scan_at(pc::DisplayMode::text_80x25, 14'285'714), 0);
  EXPECT_EQ(scan_at(pc::DisplayMode::text_80x25, 14'285'715), 1);
  EXPECT_EQ(scan_start(pc::DisplayMode::text_80x25, 70), kNanosPerSecond);
  EXPECT_EQ(scan_start(pc::DisplayMode::graphics_640x480, 60 * 3600), 3600 * kNanosPerSecond);
  EXPECT_EQ(scan_at(pc::DisplayMode::graphics_640x480, 3600 * kNanosPerSecond - 1), 60 * 3600 - 1);
}

// The loop and what it showed: the top left pixel of each picture, when, and the storage its
// pixels took.
struct Shown {
  std::int64_t at = 0;
  std::uint32_t pixel = 0;
  std::size_t pixel_count = 0;
  std::size_t storage = 0;
};
class Stepper {
 public:
  explicit Stepper(console::Program program)
      : program_(std::move(program), kStart), loop_(program_, [this](const pc::Picture& p) {
          shown.push_back({now, p.at(0, 0), p.pixels.size(), p.pixels.capacity()});
        }) {}

  std::int64_t step(std::int64_t at) {
    now = at;
    return loop_.step(at);
  }
  FrameLoop& loop() { return loop_; }
  ProgramFiber& program() { return program_; }

  std::vector<Shown> shown;
  std::int64_t now = 0;

 private:
  ProgramFiber program_;
  FrameLoop loop_;
};

TEST(FrameLoop, AProgramThatWaitsForKeysIsShownAtOnceAndWakesNothingMeanwhile) {
  Stepper s([] {
    console::set_screen_mode(12);
    while (true) {
      const console::Text key = console::wait_keys(1);
      if (key == "q") {
        console::end_program();
      }
      console::plot_point(0, 0, key[0] & 15);
    }
  });
  EXPECT_EQ(s.step(0), FrameLoop::kNoDeadline);  // waits for a key: no deadline of its own
  ASSERT_EQ(s.shown.size(), 1u);
  EXPECT_EQ(s.shown[0].pixel, 0u);

  EXPECT_TRUE(s.loop().push_key(pc::char_key('a'), 500 * kMs));  // 'a' & 15 is 1, blue
  EXPECT_EQ(s.step(500 * kMs), FrameLoop::kNoDeadline);
  ASSERT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.shown[1].at, 500 * kMs);
  EXPECT_EQ(s.shown[1].pixel, 0x0000AAu);

  // A second key in the same scan is shown at the next one.
  s.loop().push_key(pc::char_key('b'), 501 * kMs);
  const std::int64_t next = s.step(501 * kMs);
  EXPECT_EQ(next, scan_start(pc::DisplayMode::graphics_640x480, 31));  // scan 30: 500 to 516.7 ms
  EXPECT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.step(next), FrameLoop::kNoDeadline);
  ASSERT_EQ(s.shown.size(), 3u);
  EXPECT_EQ(s.shown[2].pixel, 0x00AA00u);

  s.loop().push_key(pc::char_key('q'), 600 * kMs);
  s.step(600 * kMs);
  EXPECT_TRUE(s.program().done());
  EXPECT_EQ(s.program().exit_code(), 0);
}

TEST(FrameLoop, AProgramThatDrawsAllTheTimeIsShownOnceEveryScan) {
  // The program draws a new picture every millisecond of reference time; the loop runs at the
  // times it asks for (a little late, as a real one wakes) and shows 60 pictures a second in
  // 640x480 and 70 in 640x200.
  for (const int mode : {12, 8}) {
    std::uint8_t colour = 0;
    Stepper s([&] {
      console::set_screen_mode(mode);
      while (true) {
        console::plot_point(0, 0, ++colour & 15);
        console::spend_reference_time(0.001);
      }
    });
    std::int64_t wakes = 0;
    for (std::int64_t now = 0; now < 10 * kNanosPerSecond; ++wakes) {
      const std::int64_t next = s.step(now);
      ASSERT_GT(next, now);
      now = next + 300'000;
    }
    const std::size_t per_second = mode == 12 ? 60 : 70;
    EXPECT_EQ(s.shown.size(), 10 * per_second) << mode;
    EXPECT_LE(wakes, 10 * static_cast<std::int64_t>(per_second) + 1) << mode;
  }
}

TEST(FrameLoop, TheLastPictureOfAnEndedProgramIsShownOnRequestWithinTheScan) {
  // (An ended program is back in its start mode, the text screen: a blue space at its corner.)
  Stepper s([] {
    console::wait_keys(1);
    console::set_color(7, 1);
    console::print_text(" ");
    console::end_program();
  });
  s.step(0);
  ASSERT_EQ(s.shown.size(), 1u);
  s.loop().push_key(pc::char_key('a'), kMs);
  s.step(kMs);  // in the scan of the first picture: its last one waits
  ASSERT_TRUE(s.program().done());
  EXPECT_EQ(s.shown.size(), 1u);
  s.loop().show_last(kMs);
  ASSERT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.shown[1].pixel, 0x0000AAu);
  s.loop().show_last(2 * kMs);  // nothing new
  EXPECT_EQ(s.shown.size(), 2u);
}

// A host that takes a picture at most every 1/30 s (a terminal's pace) holds the loop's pictures:
// held rounds render nothing (the display's marks of written memory stay for the next rendering),
// the round where a hold ends shows the picture of that moment, and a hold without an end shows
// nothing until it is lifted.
TEST(FrameLoop, HeldPicturesAreNotRenderedAndTheRoundWhereTheHoldEndsShowsThem) {
  std::uint8_t colour = 0;
  Stepper s([&] {
    console::set_screen_mode(12);
    while (true) {
      console::plot_point(0, 0, ++colour & 15);
      console::spend_reference_time(0.001);
    }
  });
  constexpr std::int64_t kInterval = kNanosPerSecond / 30;
  std::int64_t last_shown = -kInterval;
  std::size_t held_rounds = 0;
  for (std::int64_t now = 0; now < kNanosPerSecond;) {
    const std::size_t before = s.shown.size();
    s.loop().hold_pictures_until(last_shown + kInterval);
    const std::int64_t next = s.step(now);
    if (s.shown.size() > before) {
      EXPECT_GE(now, last_shown + kInterval);
      last_shown = now;
    } else {
      ++held_rounds;
      const std::vector<std::uint8_t>& written = s.program().display()->pixels_written;
      EXPECT_NE(std::count(written.begin(), written.end(), 1), 0) << "rendered at " << now;
    }
    ASSERT_GT(next, now);
    now = next;
  }
  EXPECT_EQ(s.shown.size(), 31u);  // at 0 and every 1/30 s after
  EXPECT_GT(held_rounds, 30u);     // the program's own rounds, once a scan

  // Held until told: no round for the picture, nothing shown; lifted, the next round shows it.
  s.loop().hold_pictures_until(FrameLoop::kHeld);
  const std::size_t shown = s.shown.size();
  for (int i = 0; i < 5; ++i) {
    s.step(s.now + 20 * kMs);
  }
  EXPECT_EQ(s.shown.size(), shown);
  s.loop().hold_pictures_until(0);
  s.step(s.now + kMs);
  EXPECT_EQ(s.shown.size(), shown + 1);
}

// A text screen (720x400) and then the larger 640x480: the picture of the new mode holds its own
// pixels and no room beyond them.
TEST(FrameLoop, APictureOfAnotherSizeTakesOnlyTheStorageItNeeds) {
  Stepper s([] {
    console::print_text("text first");
    console::wait_keys(1);
    console::set_screen_mode(12);
    console::wait_keys(1);
  });
  s.step(0);
  s.loop().push_key(pc::char_key(' '), 500 * kMs);
  s.step(500 * kMs);
  ASSERT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.shown[0].pixel_count, 720u * 400u);
  EXPECT_EQ(s.shown[1].pixel_count, 640u * 480u);
  EXPECT_EQ(s.shown[1].storage, s.shown[1].pixel_count);
}

// A program that looks for a key at every tick changes nothing: the loop wakes at the ticks and
// shows nothing new; a change of the colours alone, with nothing written to the display's memory,
// is shown at once.
TEST(FrameLoop, ATickThatChangesNothingShowsNothingAndAColourChangeIsShown) {
  Stepper s([] {
    console::set_screen_mode(12);
    console::plot_point(0, 0, 1);
    while (console::read_key().empty()) {
    }
    console::port_out(0x3C8, 1);  // colour 1 (its colour register) becomes red
    console::port_out(0x3C9, 63);
    console::port_out(0x3C9, 0);
    console::port_out(0x3C9, 0);
    console::wait_keys(1);
  });
  std::int64_t next = s.step(0);
  ASSERT_EQ(s.shown.size(), 1u);
  EXPECT_EQ(s.shown[0].pixel, 0x0000AAu);
  for (int tick = 0; tick < 10; ++tick) {
    const std::int64_t at = next;
    next = s.step(at);
    EXPECT_GT(next, at + 50 * kMs);  // the next tick, 55 ms on
    EXPECT_LT(next, at + 60 * kMs);
  }
  EXPECT_EQ(s.shown.size(), 1u);

  s.loop().push_key(pc::char_key('x'), next - kMs);
  EXPECT_EQ(s.step(next - kMs), FrameLoop::kNoDeadline);
  ASSERT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.shown[1].pixel, 0xFF0000u);
}

TEST(FrameLoop, AProgramThatSleepsIsWokenWhenItsSleepEnds) {
  Stepper s([] {
    console::set_screen_mode(12);
    for (int i = 1;; ++i) {
      console::plot_point(0, 0, i & 15);
      console::wait_seconds(0.05);  // to the next tick edge
    }
  });
  const std::int64_t start_cycles = static_cast<std::int64_t>(kStart * pc::kPitHz);
  std::int64_t edge = (start_cycles / pc::kCyclesPerTick + 1) * pc::kCyclesPerTick - start_cycles;
  std::int64_t wake = s.step(0);
  ASSERT_EQ(s.shown.size(), 1u);
  for (std::size_t picture = 2; picture < 5; ++picture) {
    EXPECT_EQ(wake, nanos_from_cycles(edge));
    const pc::DisplayMode mode = pc::DisplayMode::graphics_640x480;
    const std::int64_t scan_with_edge = scan_start(mode, scan_at(mode, wake));
    const std::int64_t next_scan = scan_start(mode, scan_at(mode, wake) + 1);
    if (picture % 2 == 0 && scan_with_edge < wake) {
      // Woken in the scan of the edge, before it: nothing to show yet, but the program runs
      // ahead to the next scan, where its picture is shown.
      EXPECT_EQ(s.step(scan_with_edge), next_scan);
      EXPECT_EQ(s.shown.size(), picture - 1);
      wake = s.step(next_scan);
      EXPECT_EQ(s.shown.back().at, next_scan);
    } else {
      wake = s.step(wake);
    }
    ASSERT_EQ(s.shown.size(), picture);
    EXPECT_EQ(s.shown.back().pixel,
              pc::to_rgb(s.loop().shown().colour_of(static_cast<int>(picture))));
    EXPECT_EQ(s.program().now_cycles(), edge);
    edge += pc::kCyclesPerTick;
  }
}

TEST(FrameLoop, ABlinkingTextScreenIsRedrawnWhenItsBlinkChanges) {
  Stepper s([] {
    console::set_color(16 + 7);  // blinking
    console::print_text("A");
    console::wait_keys(1);
  });
  // Blink phases last 8 refreshes of 70 Hz; text blinks every second phase (the cursor, which
  // is off here, every phase).
  const std::int64_t phase_change = s.step(0);
  EXPECT_EQ(s.shown.size(), 1u);
  EXPECT_EQ(phase_change, 8 * kNanosPerSecond / 70 + 1);
  EXPECT_EQ(s.step(phase_change - 1'000), phase_change);
  const std::int64_t second_change = s.step(phase_change);
  EXPECT_EQ(s.shown.size(), 1u);  // looks the same
  EXPECT_EQ(second_change, 16 * kNanosPerSecond / 70 + 1);
  s.step(second_change);
  EXPECT_EQ(s.shown.size(), 2u);
}

TEST(FrameLoop, KeysTypedBeforeTheProgramStartsWaitForIt) {
  console::Text typed;
  Stepper s([&] {
    typed = console::wait_keys(2);
    console::end_program();
  });
  EXPECT_TRUE(s.loop().push_key(pc::char_key('a'), 0));
  EXPECT_TRUE(s.loop().push_key(pc::extended_key(pc::scan::kUp), 0));
  s.step(0);
  EXPECT_TRUE(s.program().done());
  EXPECT_EQ(typed, console::Text({'a', '\0'}));
}

TEST(FrameLoop, AFloodOfKeysQueuesAtMostFifteen) {
  console::Text typed;
  Stepper s([&] {
    console::wait_seconds(1);
    typed = console::wait_keys(30);
  });
  const auto flood = [&s](char key, std::int64_t at) {
    int taken = 0;
    for (int i = 0; i < 100; ++i) {
      taken += s.loop().push_key(pc::char_key(static_cast<std::uint8_t>(key)), at) ? 1 : 0;
    }
    return taken;
  };
  EXPECT_EQ(flood('a', 0), 15);  // before the program started
  s.step(0);
  EXPECT_EQ(flood('b', kMs), 0);  // the program sleeps: the buffer stays full
  s.step(2 * kNanosPerSecond);    // the program takes the fifteen and waits for more
  // Each stroke reaches the waiting program at once, until it has its thirty and ends; fifteen
  // more wait in the buffer then.
  EXPECT_EQ(flood('c', 2 * kNanosPerSecond), 30);
  EXPECT_EQ(typed, std::string(15, 'a') + std::string(15, 'c'));
  EXPECT_TRUE(s.program().done());
}

TEST(FrameLoop, AStoppedProgramUnwindsAndEndsWithoutAnExitCode) {
  bool unwound = false;
  {
    Stepper s([&] {
      struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
      } guard{unwound};
      console::wait_keys(1);
    });
    s.step(0);
    EXPECT_FALSE(unwound);
    s.program().stop();
    EXPECT_TRUE(unwound);
    EXPECT_TRUE(s.program().done());
    EXPECT_FALSE(s.program().result().ended);
    EXPECT_EQ(s.program().exit_code(), 0);
  }
  // A program that never started is not started to be stopped.
  bool ran = false;
  {
    Stepper never([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

TEST(FrameLoop, AnErrorStopShowsItsMessageAndGivesItsCode) {
  Stepper s([] { console::wait_seconds(-1); });
  s.step(0);
  ASSERT_TRUE(s.program().done());
  EXPECT_EQ(s.program().exit_code(), 5);
  EXPECT_EQ(s.program().result().message.rfind("Error 5", 0), 0u);
  EXPECT_EQ(s.loop().shown().cells[pc::kTextColumns].code, 'E');  // after a line end
}

TEST(FrameLoop, TonesWaitForTheLoopToTellAboutTheAudioOutput) {
  Stepper s([] {
    console::play_tone(440, 1);
    console::wait_keys(1);
  });
  s.step(0);
  EXPECT_TRUE(s.program().wants_audio());
  s.program().use_audio(nullptr);  // none: the console times the tones itself
  s.step(kMs);
  EXPECT_FALSE(s.program().wants_audio());
  EXPECT_FALSE(s.program().done());
}

TEST(FrameLoop, APictureTakenForAScreenshotIsStillShown) {
  Stepper s([] { console::wait_keys(1); });
  EXPECT_EQ(s.loop().picture_at(0).width, 720);
  s.step(0);
  EXPECT_EQ(s.shown.size(), 1u);
}

TEST(FrameLoop, AnAnswerTypedAtStartIsReadBeforeAnythingIsShown) {
  // The question, the answer echoed and the program's reaction to a key read after it: the
  // first picture shown is the one after the answer, and a key typed later is the program's.
  Stepper s([] {
    console::print_text("Which one?");
    console::spend_reference_time(0.1);  // the question stands a while before the answer is read
    const float answer = console::input_number(" ");
    console::set_screen_mode(12);
    console::plot_point(0, 0, static_cast<int>(answer));
    console::wait_keys(1);
    console::plot_point(0, 0, 4);
    console::wait_keys(1);
  });
  s.program().type_answer("2\r");
  std::int64_t next = s.step(0);
  while (next != FrameLoop::kNoDeadline) {
    next = s.step(next);
  }
  ASSERT_EQ(s.shown.size(), 1u);
  EXPECT_EQ(s.shown[0].pixel, 0x00AA00u);  // colour 2, green; the question never showed
  EXPECT_TRUE(s.program().answer_read());

  s.loop().push_key(pc::char_key('x'), 500 * kMs);
  s.step(500 * kMs);
  ASSERT_EQ(s.shown.size(), 2u);
  EXPECT_EQ(s.shown[1].pixel, 0xAA0000u);
}

TEST(FrameLoop, WithoutAnAnswerTheQuestionIsShown) {
  Stepper s([] {
    console::input_number("Which one? ");
    console::set_screen_mode(12);
  });
  s.step(0);
  EXPECT_EQ(s.shown.size(), 1u);
  EXPECT_TRUE(s.program().answer_read());
  EXPECT_NE(s.loop().shown().mode, pc::DisplayMode::graphics_640x480);
}

}  // namespace
}  // namespace host
