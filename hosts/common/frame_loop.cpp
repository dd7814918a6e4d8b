#include "hosts/common/frame_loop.h"

#include <algorithm>

#include "hosts/common/clock.h"

namespace console {
FrameLoop::FrameLoop(RealtimeHost& host, std::function<void(const Picture&)> show)
    : host_(host), show_(std::move(show)) {}

bool FrameLoop::take_display() {
  if (!host_.take_display(shown_)) {
    return false;
  }
  have_picture_ = true;
  need_render_ = true;
  blinking_ = shows_blinking(shown_);
  return true;
}

std::int64_t FrameLoop::step(std::int64_t now) {
  take_display();
  if (blinking_ && refreshes_from_nanos(now) / kRefreshesPerBlinkPhase != rendered_phase_) {
    need_render_ = true;
  }
  // The first picture is shown at once; later ones wait for the next scan.
  if (need_render_ && have_picture_ &&
      (frames_ == 0 || now - last_render_ >= frame_nanos(shown_.mode))) {
    render(now);
  }
  if (need_render_ && have_picture_) {
    return last_render_ + frame_nanos(shown_.mode);
  }
  if (blinking_) {
    return next_blink_change(now);
  }
  return kNoDeadline;
}

const Display& FrameLoop::shown() {
  if (!have_picture_) {
    take_display();
  }
  return shown_;
}

Picture FrameLoop::picture_at(std::int64_t now) {
  Picture picture;
  render_into(shown(), refreshes_from_nanos(now), picture);
  return picture;
}

void FrameLoop::render(std::int64_t now) {
  const std::uint64_t refresh = refreshes_from_nanos(now);
  render_into(shown_, refresh, picture_);
  show_(picture_);
  rendered_phase_ = refresh / kRefreshesPerBlinkPhase;
  last_render_ = now;
  need_render_ = false;
  ++frames_;
}

}  // namespace console
