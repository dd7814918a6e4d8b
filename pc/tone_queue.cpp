#include "pc/tone_queue.h"

#include <algorithm>
#include <cmath>

#include "pc/numbers.h"

namespace pc {

Tone make_tone(int frequency_hz, double duration_ticks, std::int64_t queued_cycles) {
  Tone tone;
  tone.queued_cycles = queued_cycles;
  tone.divisor = static_cast<std::uint32_t>(kPitHz / std::max(frequency_hz, 1));
  // Rounded to whole units, at least one (a length that is no number at all, NaN, is one unit
  // too); lengths beyond what 32 bits count are held at the top.
  const double units = round_half_even(duration_ticks * 32);
  if (!(units >= 1.0)) {
    tone.units = 1;
  } else {
    tone.units = units >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(units);
  }
  return tone;
}

bool ToneQueue::try_push(Tone tone) {
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) >= kCapacity) {
    return false;
  }
  slots_[tail % kCapacity] = tone;
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

std::optional<Tone> ToneQueue::at(std::size_t index) const {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  if (tail_.load(std::memory_order_acquire) - head <= index) {
    return std::nullopt;
  }
  return slots_[(head + index) % kCapacity];
}

void ToneQueue::pop_front() {
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  if (head != tail_.load(std::memory_order_acquire)) {
    head_.store(head + 1, std::memory_order_release);
  }
}

std::size_t ToneQueue::size() const {
  // head first: the tail read afterwards is never behind it. Seen from a third moment the count
  // may be one pop stale, never negative.
  const std::uint64_t head = head_.load(std::memory_order_acquire);
  const std::uint64_t tail = tail_.load(std::memory_order_acquire);
  return static_cast<std::size_t>(std::min<std::uint64_t>(tail - head, kCapacity));
}

}  // namespace pc
