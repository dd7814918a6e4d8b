// The browser host: a program runs in the page as a fiber on the page's one thread, stepped by the
// loop every real-time host uses (FrameLoop), a round at a time from the page's display frames and
// timers. The program runs ahead to the next display moment and waits there; its waits unwind its
// stack (emscripten's asyncify) back to the round. Pictures go to the page's canvas, tones to the
// page's audio worklet; keys come from the page's keyboard events.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/program.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/program_fiber.h"
#include "hosts/web/web_screen.h"
#include "hosts/web/web_speaker.h"

namespace host::web {

class WebRun {
 public:
  // The program starts at the first round. The answer (code page 437 text) is typed before it
  // starts, and nothing is shown until it has been read.
  WebRun(console::Program program, std::string_view answer, WebOutput output);

  // One round of the loop at the page's time now; then next_round_ms tells when the next is due.
  void round();
  // Milliseconds from now to the next round, negative when only a key (or the page) needs one.
  double next_round_ms() const;
  // Ends the program: it unwinds from where it waits.
  void stop();
  bool done() const { return program_.done(); }
  const console::RunResult& result() const { return program_.result(); }

  // A stroke from the page's keyboard, for the program at the next round (the page asks for one at
  // once); dropped while paused.
  void push_key(pc::KeyStroke key);
  // Pauses or resumes the program's clock: the time in between does not pass for the program.
  // The page steps no rounds meanwhile.
  void set_paused(bool paused);
  bool paused() const { return paused_since_ms_ >= 0; }
  // The canvas changed size or scaling: the whole picture goes to it again at the next round.
  void set_output(WebOutput output);

 private:
  // The program's time: the page's clock since the start, less the time paused.
  std::int64_t elapsed_nanos() const;

  const double start_ms_;
  double paused_ms_ = 0;         // the time spent paused, before the current pause
  double paused_since_ms_ = -1;  // when the current pause began; negative while running
  WebScreen screen_;
  WebSpeaker speaker_;
  host::ProgramFiber program_;
  host::FrameLoop loop_;
  std::vector<pc::KeyStroke> keys_;  // for the next round
  std::int64_t next_round_ = host::FrameLoop::kNoDeadline;
};

}  // namespace host::web
