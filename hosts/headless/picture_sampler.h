// The pictures of a headless run as a recording sees them: for every 2-centisecond slot of
// virtual time in which the picture changed, the last picture shown in it, with blink phases that
// change while the program sleeps. Rendering happens only where a slot ends, so a program that
// sleeps a thousand times a second costs at most 50 renderings a second.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/headless/headless_host.h"
#include "pc/render.h"

namespace console {

class PictureSampler {
 public:
  // Each picture comes with the display it was rendered from and the time it is shown from;
  // successive pictures are renderings into one Picture, so their change marks follow each other.
  using OnPicture = std::function<void(const Picture&, const Display&, std::int64_t cycles)>;

  // Takes the host's on_time_passes.
  PictureSampler(HeadlessHost& host, OnPicture on_picture);
  // The picture as the run ended.
  void finish(const Display& display, std::int64_t end_cycles);

 private:
  void time_passes(const Display& display, std::int64_t from, std::int64_t to);
  void sample(const Display& display, std::int64_t at);

  OnPicture on_picture_;
  Picture picture_;
};

}  // namespace console
