// Plays the tone queue by a clock counted in timer cycles: the front tone sounds from the moment
// the speaker was free (or the moment it was queued, if later) for units x 2048 cycles, then
// leaves the queue and the next one starts at once. The clock is whatever the owner feeds in:
// host time for the console's silent player, sample time for the synthesiser.
#pragma once

#include <cstdint>

#include "pc/tone_queue.h"

namespace console {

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
  explicit TonePlayer(ToneQueue& queue) : queue_(queue) {}

  // Plays up to the time now (never backwards): finished tones leave the queue, and a tone that
  // waits while the speaker is free starts now. on_start sees each tone as it starts.
  template <typename OnStart>
  void advance_to(std::int64_t now, OnStart&& on_start);
  void advance_to(std::int64_t now) {
    advance_to(now, [](const PlayedTone&) {});
  }

  bool sounding() const { return sounding_; }
  // The tone sounding now; meaningful only while sounding().
  const PlayedTone& current() const { return current_; }
  std::int64_t current_end() const { return current_.start_cycles + current_.length_cycles(); }

 private:
  ToneQueue& queue_;
  bool sounding_ = false;
  PlayedTone current_;
};

template <typename OnStart>
void TonePlayer::advance_to(std::int64_t now, OnStart&& on_start) {
  bool follows = false;  // the next tone follows one that has just ended
  while (true) {
    if (sounding_) {
      if (current_end() > now) {
        return;
      }
      queue_.pop_front();
      sounding_ = false;
      follows = true;
    }
    const auto next = queue_.front();
    if (!next) {
      return;
    }
    // A tone that was waiting behind another starts when that one ends; a tone queued to a
    // silent speaker starts when it is first seen, which the owner makes the moment it was queued.
    const std::int64_t start = follows ? current_end() : now;
    current_ = PlayedTone{start, next->divisor, next->units};
    sounding_ = true;
    on_start(current_);
  }
}

}  // namespace console
