// (Until every host runs its program as a fiber.) One round of a real-time host's display work,
// callable from any driver: a desktop loop that waits for events until the next deadline, or a
// browser's frame callback. Each step takes the latest display from the program, renders what
// changed when a frame is due (the VGA shows a new picture at most once a scan: 60 times a second
// in 640x480, 70 in the other modes, on a grid of scans counted from the start), keeps text blink
// and the cursor blink running, and tells when it wants to run again. Nothing wakes it for a new
// picture: while the program runs it looks once a scan, while the program sleeps it looks when the
// sleep ends, and while the program waits for a key it does not look at all.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/realtime_host.h"
#include "pc/render.h"

namespace console {

class HandOverLoop {
 public:
  // show puts a rendered picture on the screen; its change marks say what changed since the
  // picture shown before.
  HandOverLoop(RealtimeHost& host, std::function<void(const Picture&)> show);

  // Does the round of work due at now (nanoseconds since the program started) and returns the
  // time of the next round, or kNoDeadline when only a new picture or an event needs one.
  std::int64_t step(std::int64_t now_nanos);
  static constexpr std::int64_t kNoDeadline = -1;

  // The whole picture must be shown again at the next step (the screen was resized or uncovered).
  void redraw() { need_render_ = have_picture_; }
  // The program was given a key at now: a new picture may come even while it looked asleep, so
  // the steps look once a scan until a picture is shown or a quarter of a second has passed.
  void expect_picture(std::int64_t now_nanos) { expect_until_ = now_nanos + kExpectNanos; }
  static constexpr std::int64_t kExpectNanos = 250'000'000;
  // The mode of the display shown last (text before the first).
  DisplayMode mode() const { return shown_.mode; }
  bool has_picture() const { return have_picture_; }
  // The display shown last (taken from the program when none has been taken yet).
  const Display& shown();
  std::uint64_t frames() const { return frames_; }
  // The picture as it looks at now, rendered apart from what the screen shows (for screenshots).
  Picture picture_at(std::int64_t now_nanos);

 private:
  bool take_display();
  void render(std::int64_t now_nanos);
  // When to look for a new picture next, given until when the program sleeps.
  std::int64_t next_look(std::int64_t now_nanos, std::int64_t asleep_until) const;

  RealtimeHost& host_;
  std::function<void(const Picture&)> show_;
  Display shown_;
  Picture picture_;
  // The blocks of display memory taken since the last rendering: only they can have changed.
  std::vector<std::uint8_t> taken_blocks_;
  bool have_picture_ = false;
  bool blinking_ = false;
  bool need_render_ = false;
  std::uint64_t rendered_phase_ = 0;
  std::int64_t last_render_ = 0;
  std::int64_t expect_until_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace console
