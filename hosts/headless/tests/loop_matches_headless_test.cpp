// The real-time hosts' loop shows at each moment exactly the picture the headless host has at the
// same time: the same program, the same keys at the same times, once stepped by the loop through
// its frames (with an injected clock that wakes a little late now and then) and once in virtual
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/headless/headless_host.h"

namespace host::headless {
namespace {

constexpr double kStartSeconds = 36000.0;

// A program with every kind of wait: a paced loop polling for a key, tick waits, a blocking key
// wait and a tight key poll, drawing what it does and the clock as it goes, with text that
// scrolls and, at the end, the 256-colour memory written directly.
void mixed_program() {
  console::set_screen_mode(12);
  const auto clock_bar = [](int y) {
    const int tick = static_cast<int>(console::timer_seconds() * 18.2065F) % 640;
    console::draw_line(0, y, tick, y, 14);
  };
  for (int i = 0; console::read_key().empty(); ++i) {
    console::plot_point(i % 640, 10 + (i / 640) % 100, 1 + i % 15);
    clock_bar(200);
    console::spend_reference_time(0.0007);
  }
  for (int i = 0; i < 12; ++i) {
    console::draw_line(i * 10, 300, i * 10 + 8, 320, 2, console::Shape::filled_box);
    clock_bar(210);
    console::wait_seconds(0.06);
  }
  // Text in the graphics mode, scrolling the picture up.
  for (int i = 0; i < 4; ++i) {
    console::locate(30, 1);
    console::print_text("Zeile " + std::to_string(i), console::LineEnd::yes);
    console::wait_seconds(0.06);
  }
  const console::Text key = console::wait_keys(1);
  console::draw_line(0, 340, 100, 350, key[0] & 15, console::Shape::filled_box);
  int polls = 0;
  while (console::read_key().empty()) {
    ++polls;
  }
  clock_bar(220);
  console::draw_line(200, 340, 200 + polls % 400, 350, 5, console::Shape::filled_box);
  console::wait_seconds(0.2);
  // The 256-colour mode through the video BIOS, its memory written directly.
  console::set_register(console::kAx, 0x13);
  console::call_interrupt(console::kVideoBiosInterrupt);
  console::set_memory_segment(console::kDisplaySegment);
  for (int i = 0; i < 6; ++i) {
    for (int x = 0; x < 50; ++x) {
      console::poke_byte(i * 3200 + x * 7, 40 + i * 20 + x);
    }
    console::wait_seconds(0.06);
  }
  console::end_program();
}

std::uint64_t fingerprint(const pc::Picture& picture) {
  std::uint64_t hash = 1469598103934665603u;
  for (const std::uint32_t pixel : picture.pixels) {
    hash = (hash ^ pixel) * 1099511628211u;
  }
  return hash ^ static_cast<std::uint64_t>(picture.width) << 48;
}

struct Frame {
  std::int64_t at_nanos = 0;
  std::uint64_t picture = 0;
};

TEST(LoopMatchesHeadless, EveryPictureShownIsTheHeadlessOneAtItsTime) {
  // The loop, woken at the times it asks for (every third wake 0.4 ms late), with keys typed at
  // chosen times.
  const std::vector<std::int64_t> key_times = {1'502'300'000, 3'001'100'000, 3'403'700'000};
  std::vector<Frame> frames;
  std::vector<ScriptedKey> script;
  std::int64_t now = 0;
  {
    host::ProgramFiber program(mixed_program, kStartSeconds);
    host::FrameLoop loop(program, [&](const pc::Picture& p) {
      frames.push_back({now, fingerprint(p)});
    });
    std::size_t next_key = 0;
    for (int wake = 0; !program.done(); ++wake) {
      const std::int64_t next = loop.step(now);
      if (program.done()) {
        break;
      }
      ASSERT_TRUE(next != host::FrameLoop::kNoDeadline || next_key < key_times.size())
          << "stuck at " << now << " ns, program at " << program.now_cycles();
      // A stroke comes after the time the loop was to wake, before it woke (late, as under load):
      // the program must not see it before its time even so.
      if (next_key < key_times.size() &&
          (next == host::FrameLoop::kNoDeadline || next + 20'000'000 > key_times[next_key])) {
        now = key_times[next_key++];
        loop.push_key(pc::char_key('k'), now);
        // The program had not run past the stroke's time, so it sees it then, as the headless
        // host's program sees a stroke scripted for that time.
        ASSERT_LE(program.now_cycles(), host::cycles_from_nanos(now));
        script.push_back({host::cycles_from_nanos(now), pc::char_key('k')});
        continue;
      }
      ASSERT_GT(next, now);
      now = next + (wake % 3 == 0 ? 400'000 : 0);
    }
    EXPECT_EQ(program.exit_code(), 0);
  }
  ASSERT_GT(frames.size(), 100u);  // 90 of them while the paced loop runs

  // The same in virtual time: the picture during each stretch in which time passes.
  HeadlessHost host;
  host.start_seconds = kStartSeconds;
  for (const ScriptedKey& key : script) {
    host.press(key.key, key.at_cycles);
  }
  std::size_t compared = 0;
  std::size_t next_frame = 0;
  std::uint64_t last_look = 0;
  // A picture that lasts three scans must have been shown in them (the loop shows each one within
  // a scan), so that no change is missed.
  constexpr std::int64_t kThreeScans = 3 * pc::kPitHz / 60;
  host.on_time_passes = [&](const pc::Display& display, std::int64_t from, std::int64_t to) {
    const std::uint64_t look = fingerprint(render(display, host::refreshes_from_cycles(from)));
    if (look != last_look && to - from >= kThreeScans) {
      const bool shown = std::any_of(frames.begin(), frames.end(), [&](const Frame& frame) {
        const std::int64_t at = host::cycles_from_nanos(frame.at_nanos);
        return at >= from && at < to && frame.picture == look;
      });
      EXPECT_TRUE(shown) << "the picture from " << from << " to " << to << " was never shown";
    }
    last_look = look;
    for (; next_frame < frames.size(); ++next_frame) {
      const Frame& frame = frames[next_frame];
      const std::int64_t at = host::cycles_from_nanos(frame.at_nanos);
      ASSERT_GE(at, from) << "frame " << next_frame << " was missed";
      if (at >= to) {
        break;
      }
      EXPECT_EQ(fingerprint(render(display, host::refreshes_from_nanos(frame.at_nanos))),
                frame.picture)
          << "frame " << next_frame << " at " << frame.at_nanos << " ns";
      ++compared;
    }
  };
  const console::RunResult result = host.run(mixed_program);
  EXPECT_TRUE(result.ended);
  // The last picture, after the program's end (back in text mode), is the headless one's end.
  ASSERT_EQ(compared + 1, frames.size());
  EXPECT_EQ(fingerprint(render(host.display(), host::refreshes_from_nanos(frames.back().at_nanos))),
            frames.back().picture);
}

}  // namespace
}  // namespace host::headless
