// What a window says on top of the picture, as a layer of its own that only the screen shows
// (captures take the program's picture alone): the last host-key message in the picture's bottom
// left corner, shown for a few seconds and then faded out, and lasting marks in its top right
// corner while a recording runs, the sound is off or the program is paused.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/geometry.h"

namespace host {

// One block of the layer in output coordinates: pixels 0xAARRGGBB, row by row, alpha 255 opaque.
struct OverlayPiece {
  Rect area;
  std::vector<std::uint32_t> pixels;
  friend bool operator==(const OverlayPiece&, const OverlayPiece&) = default;
};

// The part two rects have in common (empty when none).
Rect intersection(const Rect& a, const Rect& b);

// Puts the pieces over the output pixels they cover within clip (out points at output pixel
// (0, 0) and has pitch pixels per row).
void blend_overlay(const std::vector<OverlayPiece>& pieces, const Rect& clip, std::uint32_t* out,
                   std::ptrdiff_t pitch);

class Overlay {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kShown{2500};   // fully visible
  static constexpr std::chrono::milliseconds kFading{500};   // then fading out
  static constexpr std::chrono::milliseconds kFadeStep{50};  // how often the fading is redrawn

  void say(const std::string& text, Clock::time_point now);
  void set_recording(bool on) { recording_ = on; }
  void set_muted(bool on) { muted_ = on; }
  void set_paused(bool on) { paused_ = on; }

  // The layer at now over a picture shown in box (output coordinates); empty when nothing shows.
  std::vector<OverlayPiece> pieces(const Rect& box, Clock::time_point now) const;
  // When the layer looks different next without anything said or set: the next fading step or
  // the message's end; nothing when it stays as it is.
  std::optional<Clock::time_point> next_change(Clock::time_point now) const;
  // The message as shown (empty once it has faded out), for tests and traces.
  std::string message(Clock::time_point now) const;

 private:
  std::string text_;
  Clock::time_point said_{};
  bool recording_ = false;
  bool muted_ = false;
  bool paused_ = false;
};

}  // namespace host
