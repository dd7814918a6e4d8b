// The PC speaker as samples: plays the tone queue by sample time and gives the square wave the
// speaker makes, at the frequency 1193182 / divisor, with silence between tones. It runs on the
// audio thread (a host's audio callback) or in a test; it never reads a clock of its own.
//
// Beside the program's tones it sounds the keyboard's warning beep when a stroke is lost to a
// full keyboard buffer: a short beep that covers what the speaker would give meanwhile, while the
// tone queue goes on playing by its own time underneath, so no tone is moved or lost by it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/timing.h"
#include "pc/tone_player.h"
#include "pc/tone_queue.h"

namespace console {

class ToneSynth {
 public:
  // The level of the wave's high half; the low half is its negative, silence is 0.
  static constexpr std::int16_t kLevel = 6000;

  // The warning beep: about 880 Hz for 64 tone units (two clock ticks, about 0.11 s).
  static constexpr std::uint32_t kBeepDivisor = 1356;
  static constexpr std::int64_t kBeepCycles = 64 * kCyclesPerToneUnit;

  explicit ToneSynth(int sample_rate) : sample_rate_(sample_rate) {}

  // Hands over the queue to play (from any thread); until then the synthesiser gives silence.
  void attach(ToneQueue& queue) { queue_.store(&queue, std::memory_order_release); }

  // Asks for the warning beep (from any thread). It starts with the next block of samples;
  // requests that come while it sounds add nothing, so a burst of lost strokes gives one beep.
  void beep() { beep_requests_.fetch_add(1, std::memory_order_relaxed); }

  // Fills the next `count` samples, taking tones off the queue as they finish.
  void render(std::int16_t* out, std::size_t count);

  int sample_rate() const { return sample_rate_; }
  // Samples rendered so far.
  std::int64_t samples_done() const { return next_sample_; }
  // The timer cycle at which a sample falls.
  std::int64_t cycle_of_sample(std::int64_t sample) const;

 private:
  std::int16_t level_at(std::int64_t cycle) const;
  std::int16_t tone_level_at(std::int64_t cycle) const;

  int sample_rate_;
  std::atomic<ToneQueue*> queue_{nullptr};
  std::unique_ptr<TonePlayer> player_;
  std::int64_t next_sample_ = 0;
  std::atomic<std::uint64_t> beep_requests_{0};
  std::uint64_t beep_requests_seen_ = 0;
  std::int64_t beep_start_cycles_ = 0;
  std::int64_t beep_end_cycles_ = 0;  // no beep sounds from here on
};

}  // namespace console
