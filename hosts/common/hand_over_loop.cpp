/*
 * Each step takes the program's latest display, renders it unless the current scan has already
 * shown a picture, and returns the time of the next round. A newly taken display or a changed
 * blink phase sets need_render_, which stays set across steps until render clears it along with
 * the block marks.
 */
#include "hosts/common/hand_over_loop.h"

#include <algorithm>

#include "hosts/common/clock.h"

namespace console {

HandOverLoop::HandOverLoop(RealtimeHost& host, std::function<void(const Picture&)> show)
    : host_(host), show_(std::move(show)) {}

bool HandOverLoop::take_display() {
  if (!host_.take_display(shown_, &taken_blocks_)) {
    return false;
  }
  have_picture_ = true;
  need_render_ = true;
  blinking_ = shows_blinking(shown_);
  return true;
}

std::int64_t HandOverLoop::step(std::int64_t now) {
  // Read before taking the display: a picture presented before this sleep began is taken now.
  const std::int64_t asleep_until = host_.program_asleep_until();
  take_display();
  if (blinking_ && refreshes_from_nanos(now) / kRefreshesPerBlinkPhase != rendered_phase_) {
    need_render_ = true;
  }
  const DisplayMode mode = shown_.mode;
  // A picture is shown at once unless one was shown in this scan already.
  if (need_render_ && have_picture_ &&
      (frames_ == 0 || scan_at(mode, last_render_) != scan_at(mode, now))) {
    render(now);
  }
  // Still set here means this scan has had its picture, so the change waits for the next scan's
  // start.
  if (need_render_ && have_picture_) {
    return scan_start(mode, scan_at(mode, now) + 1);
  }
  std::int64_t next = next_look(now, asleep_until);
  if (blinking_) {
    const std::int64_t blink = next_blink_change(now);
    // kNoDeadline is -1, so a plain min would pick it over the blink time.
    next = next == kNoDeadline ? blink : std::min(next, blink);
  }
  return next;
}

// The 1 taken from asleep_until keeps a scan that starts just as the sleep ends: with scans at
// 100, 200 and 300, a sleep until 200 gives 200, not 300.
std::int64_t HandOverLoop::next_look(std::int64_t now, std::int64_t asleep_until) const {
  const DisplayMode mode = shown_.mode;
  const std::int64_t next_scan = scan_start(mode, scan_at(mode, now) + 1);
  if (now < expect_until_ || asleep_until == RealtimeHost::kProgramAwake) {
    return next_scan;
  }
  if (asleep_until == RealtimeHost::kProgramAsleep) {
    return kNoDeadline;
  }
  // The first scan that starts once the sleep is over.
  return std::max(next_scan, scan_start(mode, scan_at(mode, asleep_until - 1) + 1));
}

const Display& HandOverLoop::shown() {
  if (!have_picture_) {
    take_display();
  }
  return shown_;
}

Picture HandOverLoop::picture_at(std::int64_t now) {
  Picture picture;
  // Rendering into a fresh picture leaves picture_ and the block marks for the next step.
  render_into(shown(), refreshes_from_nanos(now), picture);
  return picture;
}

void HandOverLoop::render(std::int64_t now) {
  const std::uint64_t refresh = refreshes_from_nanos(now);
  render_into(shown_, refresh, picture_, &taken_blocks_);
  std::fill(taken_blocks_.begin(), taken_blocks_.end(), std::uint8_t{0});
  show_(picture_);
  rendered_phase_ = refresh / kRefreshesPerBlinkPhase;
  last_render_ = now;
  need_render_ = false;
  // A rendering for a blink also ends the wait that a key began.
  expect_until_ = 0;
  ++frames_;
}

}  // namespace console
