// The one loop of every real-time host, a round at a time, callable from any driver: a desktop
// loop that waits for events until the next deadline, a terminal's poll, or a browser's frame
// callback. Each round resumes the program's fiber until it waits beyond now, shows the picture
// as it is at that moment, lets the program run ahead to the next display moment, and tells when
// the next round is due. The time comes from the driver, so the loop can be stepped in tests.
//
// Display moments are the VGA's scans (60 a second in 640x480, 70 in the other modes) on a grid
// counted from the start: a picture is shown at once unless one was shown in the same scan, and
// then at the next scan. Nothing is looked at while the program waits: a round is due at the
// next scan only when the program ran, when its sleep ends, or when text blink changes, and a
// program that ran without changing its display is not rendered again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

#include "hosts/common/clock.h"
#include "hosts/common/program_fiber.h"
#include "pc/render.h"

namespace host {

// The scans of a mode since start: the number of the scan under way at now, and the first
// nanosecond of scan n.
std::int64_t scan_at(pc::DisplayMode mode, std::int64_t now_nanos);
std::int64_t scan_start(pc::DisplayMode mode, std::int64_t scan);

class FrameLoop {
 public:
  // show puts a rendered picture on the screen; its change marks say what changed since the
  // picture shown before.
  FrameLoop(ProgramFiber& program, std::function<void(const pc::Picture&)> show);

  // Does the round due at now (nanoseconds on the program's clock since start) and returns the
  // time of the next round, or kNoDeadline when only an event (a key) needs one.
  std::int64_t step(std::int64_t now_nanos);
  static constexpr std::int64_t kNoDeadline = -1;

  // A stroke for the program, typed at now (false when its keyboard buffer is full and the stroke
  // is lost). The program first catches up to now, so that it cannot see the stroke earlier; one
  // that waits for it goes on at the next step, which should come at once.
  bool push_key(pc::KeyStroke key, std::int64_t now_nanos);
  // Shows at once, the one picture a scan aside, what the program drew since the last picture
  // shown: for a host that keeps the screen as the program left it after its end.
  void show_last(std::int64_t now_nanos) { show_if_due(now_nanos, true); }
  // The whole picture must be shown again at the next step (the screen was resized or uncovered).
  void redraw() { need_render_ = frames_ > 0; }
  // The host takes no picture before until_nanos (kHeld: not until it says otherwise): rounds
  // before then render nothing, the program's changes adding up in its display's marks, and the
  // picture waiting is rendered and shown in the first round from then on (the round is due then,
  // or for kHeld when the host steps the loop after lifting the hold). A paced output, such as a
  // terminal's, so converts only the pictures it sends.
  void hold_pictures_until(std::int64_t until_nanos) { hold_until_ = until_nanos; }
  static constexpr std::int64_t kHeld = std::numeric_limits<std::int64_t>::max();
  // The mode of the display (text before the program has started).
  pc::DisplayMode mode() const;
  bool has_picture() const { return frames_ > 0; }
  // The program's display as it is now.
  const pc::Display& shown() const;
  std::uint64_t frames() const { return frames_; }
  // The picture as it looks at now, rendered apart from what the screen shows (for screenshots).
  pc::Picture picture_at(std::int64_t now_nanos) const;
  ProgramFiber& program() { return program_; }

 private:
  // Resumes the program while its waits end by the horizon.
  void run_program(std::int64_t horizon_nanos, std::int64_t now_nanos);
  void show_if_due(std::int64_t now_nanos, bool at_once = false);
  // Whether the picture differs from the one last shown, or may (the program ran, a redraw was
  // asked for, or the blink's phase changed).
  bool picture_waits(std::uint64_t refresh) const;
  // Whether the display is as it was rendered last, apart from the blink: nothing written to its
  // memory, and its mode, text, cursor and colours the same (a rendering would change nothing).
  bool display_as_rendered(const pc::Display& display) const;
  void note_rendered(const pc::Display& display);
  // The next display moment after now.
  std::int64_t next_scan(std::int64_t now_nanos) const;
  std::int64_t next_round(std::int64_t now_nanos) const;

  ProgramFiber& program_;
  std::function<void(const pc::Picture&)> show_;
  pc::Picture picture_;
  // What the picture was last rendered from, besides the display memory (whose writes are marked).
  struct Rendered {
    pc::DisplayMode mode = pc::DisplayMode::text_80x25;
    std::array<pc::Cell, pc::kTextColumns * pc::kTextRows> cells{};
    std::array<pc::Rgb6, 256> dac{};
    std::array<std::uint8_t, 16> palette_map{};
    bool cursor_visible = false;
    int cursor_row = 0;
    int cursor_column = 0;
  } rendered_;
  bool ran_ = false;  // the program ran since the picture was last rendered
  bool blinking_ = false;
  bool need_render_ = false;
  std::uint64_t rendered_phase_ = 0;
  std::int64_t last_show_ = 0;
  std::int64_t hold_until_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace host
