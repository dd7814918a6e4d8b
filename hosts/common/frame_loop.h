// One round of a real-time host's display work, callable from any driver: a desktop loop that
// waits for events until the next deadline, or a browser's frame callback. Each step takes the
// latest display from the program, renders what changed when a frame is due (the VGA shows a new
// picture at most once a scan: 60 times a second in 640x480, 70 in the other modes), keeps text
// blink and the cursor blink running, and tells when it wants to run again.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/common/clock.h"
#include "hosts/common/realtime_host.h"
#include "pc/render.h"

namespace console {

class FrameLoop {
 public:
  // show puts a rendered picture on the screen; its change marks say what changed since the
  // picture shown before.
  FrameLoop(RealtimeHost& host, std::function<void(const Picture&)> show);

  // Does the round of work due at now (nanoseconds since the program started) and returns the
  // time of the next round, or kNoDeadline when only a new picture or an event needs one.
  std::int64_t step(std::int64_t now_nanos);
  static constexpr std::int64_t kNoDeadline = -1;

  // The whole picture must be shown again at the next step (the screen was resized or uncovered).
  void redraw() { need_render_ = have_picture_; }
  bool has_picture() const { return have_picture_; }
  // The display shown last (taken from the program when none has been taken yet).
  const Display& shown();
  std::uint64_t frames() const { return frames_; }
  // The picture as it looks at now, rendered apart from what the screen shows (for screenshots).
  Picture picture_at(std::int64_t now_nanos);

 private:
  bool take_display();
  void render(std::int64_t now_nanos);

  RealtimeHost& host_;
  std::function<void(const Picture&)> show_;
  Display shown_;
  Picture picture_;
  bool have_picture_ = false;
  bool blinking_ = false;
  bool need_render_ = false;
  std::uint64_t rendered_phase_ = 0;
  std::int64_t last_render_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace console
