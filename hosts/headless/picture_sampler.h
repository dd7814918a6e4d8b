// The pictures of a headless run as a recording sees them: for every slot of virtual time (the
// GIF's 2 centiseconds, or a video's display refreshes) in which the picture changed, the last
// picture shown in it, with blink phases that change while the program sleeps. Rendering happens
// only where a slot ends, so a program that sleeps a thousand times a second costs at most one
// rendering a slot.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/headless/headless_host.h"
#include "pc/render.h"

namespace host::headless {

class PictureSampler {
 public:
  // Each picture comes with the display it was rendered from and the time it is shown from;
  // successive pictures are renderings into one Picture, so their change marks follow each other.
  using OnPicture =
      std::function<void(const pc::Picture&, const pc::Display&, std::int64_t cycles)>;

  // The slot a time falls in, on the display as it is then.
  using Slot = std::function<std::int64_t(const pc::Display&, std::int64_t cycles)>;

  // Takes the host's on_time_passes; what it did before (another sampler) goes on first.
  PictureSampler(HeadlessHost& host, OnPicture on_picture, Slot slot = gif_slot_of);
  // The GIF's slots, and the VGA's refreshes in the display's mode.
  static std::int64_t gif_slot_of(const pc::Display& display, std::int64_t cycles);
  static std::int64_t refresh_of(const pc::Display& display, std::int64_t cycles);
  // The picture as the run ended.
  void finish(const pc::Display& display, std::int64_t end_cycles);

 private:
  void time_passes(const pc::Display& display, std::int64_t from, std::int64_t to);
  void sample(const pc::Display& display, std::int64_t at);

  OnPicture on_picture_;
  Slot slot_;
  pc::Picture picture_;
};

}  // namespace host::headless
