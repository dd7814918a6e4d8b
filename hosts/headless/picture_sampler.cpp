/*
 * Cuts each stretch of virtual time at the blink changes and renders a piece only when the next
 * one falls in a later slot. The constructor hooks this into the host; finish, called after the
 * run, renders the closing picture whether or not a slot ends there.
 */
#include "hosts/headless/picture_sampler.h"

#include "hosts/common/clock.h"
#include "hosts/common/gif_recorder.h"
#include "pc/modes.h"

namespace host::headless {

PictureSampler::PictureSampler(HeadlessHost& host, OnPicture on_picture, Slot slot)
    : on_picture_(std::move(on_picture)), slot_(std::move(slot)) {
  // The hook holds this sampler's address, so the sampler must neither move nor go away while the
  // host still runs.
  host.on_time_passes = [this, before = std::move(host.on_time_passes)](
                            const pc::Display& display, std::int64_t from, std::int64_t to) {
    if (before) {
      before(display, from, to);
    }
    time_passes(display, from, to);
  };
}

std::int64_t PictureSampler::gif_slot_of(const pc::Display&, std::int64_t cycles) {
  return host::gif_slot(cycles);
}

std::int64_t PictureSampler::refresh_of(const pc::Display& display, std::int64_t cycles) {
  // Multiplying first keeps the fraction: at 70 Hz, half a second is refresh 35.
  return cycles * pc::mode_geometry(display.mode).refresh_hz / pc::kPitHz;
}

void PictureSampler::time_passes(const pc::Display& display, std::int64_t from, std::int64_t to) {
  const bool blinking = host::shows_blinking(display);
  // Without blinking, a wait from slot 4 into slot 9 is one pass and one rendering.
  for (std::int64_t t = from; t < to;) {
    std::int64_t next = to;
    if (blinking) {
      const std::uint64_t phase = host::refreshes_from_cycles(t) / host::kRefreshesPerBlinkPhase;
      next =
          std::min(next, host::cycles_from_refreshes((phase + 1) * host::kRefreshesPerBlinkPhase));
    }
    // What is shown from t on is the last picture of its slot only if it lasts into the next.
    if (slot_(display, next) > slot_(display, t)) {
      sample(display, t);
    }
    t = next;
  }
}

void PictureSampler::finish(const pc::Display& display, std::int64_t end_cycles) {
  sample(display, end_cycles);
}

void PictureSampler::sample(const pc::Display& display, std::int64_t at) {
  // The next sample overwrites this picture, so a callback copies what it keeps.
  pc::render_into(display, host::refreshes_from_cycles(at), picture_);
  on_picture_(picture_, display, at);
}

}  // namespace host::headless
