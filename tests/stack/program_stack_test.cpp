// Each program runs on a fiber whose stack is fixed in size: stepped through its states by the
// frame loop (with keys, and for saverpick each saver), its stack must stay well inside it, with
// room for the sanitizers' larger frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/common/frame_loop.h"
#include "hosts/web/web_programs.h"
#include "pc/key_codes.h"

namespace {

// Runs programs to their end on a simulated clock and checks how much of its fiber's stack each
// one used. Each run alternates between stepping the frame loop and then either answering a
// request for audio, pushing the next key or moving the clock to the loop's next deadline. No real
// time is waited for, and stack use is read once the run is over.
struct ProgramRun {
  std::string program;
  std::vector<pc::KeyStroke> keys;  // typed one every half second
};

std::vector<pc::KeyStroke> typed(std::string_view text) {
  std::vector<pc::KeyStroke> keys;
  for (const char c : text) {
    // The cast keeps a char above 127 from turning negative where char is signed.
    keys.push_back(pc::char_key(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

TEST(ProgramStack, EveryProgramStaysWellInsideItsFibersStack) {
  // Keys fall due at 0.5 s, 1 s, 1.5 s and so on: for "1\rx" the saver is chosen at 0.5 s,
  // confirmed at 1 s and gets its x at 1.5 s.
  const std::vector<ProgramRun> runs = {
      {"saverpick", typed("1\rx")},
      {"saverpick", typed("2\rx")},
      {"saverpick", typed("3\rx")},
      {"saverpick", typed("4\rx")},
      {"promo",
       {pc::extended_key(pc::scan::kPageDown), pc::extended_key(pc::scan::kPageDown),
        pc::extended_key(pc::scan::kPageUp), pc::char_key(27)}},
      {"promofest", {pc::extended_key(pc::scan::kPageDown), pc::char_key(27)}},
      {"wirebox", typed("zZZq\x1b\x1b")},
      {"colorpick",
       {pc::extended_key(pc::scan::kRight), pc::extended_key(pc::scan::kEnd), pc::char_key('\t'),
        pc::char_key('1'), pc::extended_key(pc::scan::kPageUp), pc::char_key('2'),
        pc::char_key(27)}},
  };
  for (const ProgramRun& run : runs) {
    const host::web::WebProgram* program = host::web::find_web_program(run.program);
    ASSERT_NE(program, nullptr) << run.program;
    host::ProgramFiber fiber(program->entry, 36000.0);
    host::FrameLoop loop(fiber, [](const pc::Picture&) {});
    std::int64_t now = 0;
    std::size_t next_key = 0;
    constexpr std::int64_t kKeyGap = 500'000'000;
    while (!fiber.done() && now < 30 * host::kNanosPerSecond) {
      const std::int64_t next = loop.step(now);
      // Checked before next is used: a program that has just ended needs no further deadline, and
      // the assertion below must not judge it.
      if (fiber.done()) {
        break;
      }
      if (fiber.wants_audio()) {
        fiber.use_audio(nullptr);
        // Steps again at the same simulated time, as the clock has not moved.
        continue;
      }
      const std::int64_t key_at = static_cast<std::int64_t>(next_key + 1) * kKeyGap;
      // The earlier event wins, and a tie goes to the key: with a key due at 500 ms, a deadline at
      // 480 ms is stepped first. Without a deadline only a key can move the clock on.
      if (next_key < run.keys.size() && (next == host::FrameLoop::kNoDeadline || next >= key_at)) {
        now = key_at;
        loop.push_key(run.keys[next_key++], now);
        continue;
      }
      ASSERT_NE(next, host::FrameLoop::kNoDeadline)
          << run.program << " waits for a key it is not given";
      now = next;
    }
    // The loop also ends at 30 simulated seconds, so a program that never finished is caught here.
    EXPECT_TRUE(fiber.done()) << run.program;
    const std::size_t used = fiber.stack_used();
    RecordProperty(run.program + "_stack_bytes", static_cast<int>(used));
    std::printf("%-10s %zu bytes of stack, %llu frames in %.1f s\n", run.program.c_str(), used,
                static_cast<unsigned long long>(loop.frames()), static_cast<double>(now) / 1e9);
    EXPECT_LT(used, host::Fiber::kDefaultStackBytes / 4) << run.program;
  }
}

}  // namespace
