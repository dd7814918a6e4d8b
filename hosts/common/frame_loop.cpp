#include "hosts/common/frame_loop.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "hosts/common/clock.h"

namespace host {
namespace {

const pc::Display& blank_display() {
  static const pc::Display blank = [] {
    pc::Display display;
    pc::load_standard_colours(display);
    return display;
  }();
  return blank;
}

// Whether two arrays of plain bytes hold the same: one memcmp, where comparing member by member
// takes some ten times as long for the text cells (checked on every round the program ran).
template <typename T, std::size_t N>
bool same_bytes(const std::array<T, N>& a, const std::array<T, N>& b) {
  static_assert(std::has_unique_object_representations_v<T>);
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

bool any_changed(const pc::Picture& picture) {
  return std::any_of(picture.changed_tiles.begin(), picture.changed_tiles.end(),
                     [](std::uint8_t mark) { return mark != 0; });
}

}  // namespace

std::int64_t scan_at(pc::DisplayMode mode, std::int64_t now) {
  const std::int64_t rate = pc::mode_geometry(mode).refresh_hz;
  return now / kNanosPerSecond * rate + now % kNanosPerSecond * rate / kNanosPerSecond;
}

std::int64_t scan_start(pc::DisplayMode mode, std::int64_t scan) {
  const std::int64_t rate = pc::mode_geometry(mode).refresh_hz;
  return scan / rate * kNanosPerSecond + (scan % rate * kNanosPerSecond + rate - 1) / rate;
}

FrameLoop::FrameLoop(ProgramFiber& program, std::function<void(const pc::Picture&)> show)
    : program_(program), show_(std::move(show)) {}

pc::DisplayMode FrameLoop::mode() const { return shown().mode; }

const pc::Display& FrameLoop::shown() const {
  const pc::Display* display = program_.display();
  return display != nullptr ? *display : blank_display();
}

std::int64_t FrameLoop::next_scan(std::int64_t now) const {
  const pc::DisplayMode shown_mode = mode();
  return scan_start(shown_mode, scan_at(shown_mode, now) + 1);
}

std::int64_t FrameLoop::step(std::int64_t now) {
  // What the program does up to now comes first, so that the picture shown now is the one of
  // this moment; then it runs ahead to the next display moment, where the next round shows it.
  run_program(now, now);
  show_if_due(now);
  run_program(next_scan(now), now);
  return next_round(now);
}

bool FrameLoop::push_key(pc::KeyStroke key, std::int64_t now) {
  if (program_.started()) {
    run_program(now, now);
  }
  return program_.push_key(key);
}

void FrameLoop::run_program(std::int64_t horizon_nanos, std::int64_t now_nanos) {
  const std::int64_t horizon = cycles_from_nanos(horizon_nanos);
  const std::int64_t now = cycles_from_nanos(now_nanos);
  while (program_.can_run(horizon)) {
    program_.run(horizon, now);
    ran_ = true;
  }
}

void FrameLoop::show_if_due(std::int64_t now, bool at_once) {
  pc::Display* display = program_.display();
  if (display == nullptr || !program_.answer_read()) {
    return;  // nothing to show yet, or the answer typed at start still shows its question
  }
  const std::uint64_t refresh = refreshes_from_nanos(now);
  if (!picture_waits(refresh) || now < hold_until_) {
    return;
  }
  // A program that ran without changing anything (a wait for a key that looks at each tick) needs
  // no rendering and no picture.
  if (frames_ > 0 && !need_render_ &&
      (!blinking_ || rendered_phase_ == refresh / kRefreshesPerBlinkPhase) &&
      display_as_rendered(*display)) {
    ran_ = false;
    return;
  }
  if (!at_once && frames_ > 0 &&
      scan_at(display->mode, last_show_) == scan_at(display->mode, now)) {
    return;  // one picture a scan: this one waits for the next
  }
  // A picture of another size is drawn in full anyway: its storage goes before the new one is
  // taken, so the two are never held at once (and the new one is only as large as it must be).
  const pc::ModeGeometry geometry = pc::mode_geometry(display->mode);
  if (picture_.width != geometry.width || picture_.height != geometry.height) {
    picture_ = pc::Picture{};
  }
  // Only the memory written since the last rendering is looked at.
  std::vector<std::uint8_t>& written = display->mode == pc::DisplayMode::vga_320x200
                                           ? display->vga_written
                                           : display->pixels_written;
  pc::render_into(*display, refresh, picture_, &written);
  std::fill(written.begin(), written.end(), std::uint8_t{0});
  note_rendered(*display);
  ran_ = false;
  blinking_ = shows_blinking(*display);
  rendered_phase_ = refresh / kRefreshesPerBlinkPhase;
  const bool show = need_render_ || frames_ == 0 || any_changed(picture_);
  need_render_ = false;
  if (show) {
    show_(picture_);
    last_show_ = now;
    ++frames_;
  }
}

bool FrameLoop::display_as_rendered(const pc::Display& display) const {
  const std::vector<std::uint8_t>& written =
      display.mode == pc::DisplayMode::vga_320x200 ? display.vga_written : display.pixels_written;
  return display.mode == rendered_.mode && display.cursor_visible == rendered_.cursor_visible &&
         display.cursor_row == rendered_.cursor_row &&
         display.cursor_column == rendered_.cursor_column &&
         same_bytes(display.palette_map, rendered_.palette_map) &&
         same_bytes(display.dac, rendered_.dac) && same_bytes(display.cells, rendered_.cells) &&
         std::none_of(written.begin(), written.end(), [](std::uint8_t mark) { return mark != 0; });
}

void FrameLoop::note_rendered(const pc::Display& display) {
  rendered_.mode = display.mode;
  rendered_.cells = display.cells;
  rendered_.dac = display.dac;
  rendered_.palette_map = display.palette_map;
  rendered_.cursor_visible = display.cursor_visible;
  rendered_.cursor_row = display.cursor_row;
  rendered_.cursor_column = display.cursor_column;
}

bool FrameLoop::picture_waits(std::uint64_t refresh) const {
  return ran_ || need_render_ ||
         (blinking_ && refresh / kRefreshesPerBlinkPhase != rendered_phase_);
}

std::int64_t FrameLoop::next_round(std::int64_t now) const {
  std::int64_t next = kNoDeadline;
  const auto consider = [&next](std::int64_t at) {
    next = next == kNoDeadline ? at : std::min(next, at);
  };
  if (program_.display() != nullptr && hold_until_ != kHeld &&
      (ran_ || need_render_ || (now < hold_until_ && picture_waits(refreshes_from_nanos(now))))) {
    // A picture waits to be shown: at the next scan, or where a hold ends (the round then shows
    // it unless one was shown in the same scan).
    consider(now < hold_until_ ? hold_until_ : next_scan(now));
  }
  if (const std::int64_t wake = program_.wake_cycles(); wake != pc::kForever && !program_.done()) {
    consider(std::max(now, nanos_from_cycles(wake)));
  }
  if (blinking_) {
    consider(next_blink_change(now));
  }
  return next;
}

pc::Picture FrameLoop::picture_at(std::int64_t now) const {
  pc::Picture picture;
  pc::render_into(shown(), refreshes_from_nanos(now), picture);
  return picture;
}

}  // namespace host
