// The speaker's tone queue: up to 32 tones waiting or sounding, first in, first out. The program
// appends; one player (the console's clock-driven player, or a host's audio callback on its own
// thread) takes tones off. Neither side ever waits for the other inside the queue.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/timing.h"

namespace pc {

struct Tone {
  std::uint32_t divisor = 0;  // timer clock / frequency, truncated: the speaker's counter value
  std::uint32_t units = 1;    // length in units of 1/32 clock tick, at least 1
  // The moment the program queued it on its clock (in timer cycles); a player starts it then (or
  // a fixed latency later), and not earlier than the tone before it ends. kNotTimed: it starts
  // when the player first sees it.
  std::int64_t queued_cycles = kNotTimed;
  static constexpr std::int64_t kNotTimed = -1;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// The tone that play_tone queues for a frequency and a duration in clock ticks.
Tone make_tone(int frequency_hz, double duration_ticks,
               std::int64_t queued_cycles = Tone::kNotTimed);

// Lock-free for one producer thread and one consumer thread. The tone at the front is the one
// sounding; it keeps its place until the player has finished it, so a full queue means 32 tones
// including the one that plays.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 32;

  // Producer side. False when the queue is full (nothing is appended).
  bool try_push(Tone tone);
  // Consumer side: the tone at the front, and removing it once it has played.
  std::optional<Tone> front() const { return at(0); }
  void pop_front();
  // Consumer side: the tone `index` places behind the front (0 is the front), if there is one.
  std::optional<Tone> at(std::size_t index) const;

  std::size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  std::array<Tone, kCapacity> slots_{};
  // Counts of tones ever appended and ever removed; only the producer writes tail_, only the
  // consumer writes head_. Their difference is the number of tones in the queue.
  std::atomic<std::uint64_t> head_{0};
  std::atomic<std::uint64_t> tail_{0};
};

}  // namespace pc
