// Plays the tone queue by a clock counted in timer cycles: the front tone sounds from the moment
// the speaker was free (or the moment it was queued plus the player's latency, if later) for
// units x 2048 cycles, then leaves the queue and the next one starts at once. The clock is
// whatever the owner feeds in: host time for the console's silent player, sample time for the
// synthesiser.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "pc/tone_queue.h"

namespace pc {

// A tone as it was played: when it started, its divisor and its length.
struct PlayedTone {
  std::int64_t start_cycles = 0;
  std::uint32_t divisor = 0;
  std::uint32_t units = 0;
  std::int64_t length_cycles() const { return units * kCyclesPerToneUnit; }
  friend bool operator==(const PlayedTone&, const PlayedTone&) = default;
};

class TonePlayer {
 public:
  // latency_cycles: how long after the moment a tone was queued it starts (a tone without that
  // moment starts when first seen). played_until: the time up to which the speaker counts as
  // played already, so no tone starts before it.
  explicit TonePlayer(ToneQueue& queue, std::int64_t latency_cycles = 0,
                      std::int64_t played_until = std::numeric_limits<std::int64_t>::min())
      : queue_(queue), latency_(latency_cycles), played_until_(played_until) {}

  // Plays up to the time now (never backwards): finished tones leave the queue, and a tone that
  // waits while the speaker is free starts when it is due: at the moment it was queued plus the
  // latency, or when the last call left off if that is later; a tone without a queued moment
  // starts now. on_start sees each tone as it starts.
  template <typename OnStart>
  void advance_to(std::int64_t now, OnStart&& on_start);
  void advance_to(std::int64_t now) {
    advance_to(now, [](const PlayedTone&) {});
  }

  bool sounding() const { return sounding_; }
  // The tone sounding now; meaningful only while sounding().
  const PlayedTone& current() const { return current_; }
  std::int64_t current_end() const { return current_.start_cycles + current_.length_cycles(); }
  // Moves the start of tones that have not started yet by delta cycles.
  void add_latency(std::int64_t delta) { latency_ += delta; }
  std::int64_t latency() const { return latency_; }

 private:
  ToneQueue& queue_;
  std::int64_t latency_;
  std::int64_t played_until_;
  bool sounding_ = false;
  PlayedTone current_;
};

template <typename OnStart>
void TonePlayer::advance_to(std::int64_t now, OnStart&& on_start) {
  bool follows = false;  // the next tone follows one that has just ended
  while (true) {
    if (sounding_) {
      if (current_end() > now) {
        break;
      }
      queue_.pop_front();
      sounding_ = false;
      follows = true;
    }
    const auto next = queue_.front();
    if (!next) {
      break;
    }
    // The speaker is free from the end of the tone before (or where the last call left off).
    const std::int64_t free = follows ? current_end() : played_until_;
    std::int64_t start = 0;
    if (next->queued_cycles == Tone::kNotTimed) {
      // A tone that was waiting behind another starts when that one ends; one seen by a silent
      // speaker starts now, which the console makes the moment it was queued.
      start = follows ? current_end() : now;
    } else {
      start = std::max(next->queued_cycles + latency_, free);
      if (start > now) {
        break;  // not due yet
      }
    }
    current_ = PlayedTone{start, next->divisor, next->units};
    sounding_ = true;
    on_start(current_);
  }
  played_until_ = std::max(played_until_, now);
}

}  // namespace pc
