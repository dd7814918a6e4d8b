// The PC speaker as samples: plays the tone queue by sample time and gives the square wave the
// speaker makes, at the frequency 1193182 / divisor, with silence between tones. It runs on the
// audio thread (a host's audio callback) or in a test; it never reads a clock of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/tone_player.h"
#include "pc/tone_queue.h"

namespace console {

// How the speaker sounds: through a model of a PC speaker's response (filtered), or as the bare
// square wave the timer gives (raw).
enum class SpeakerModel { filtered, raw };

class ToneSynth {
 public:
  // The level of the wave's high half; the low half is its negative, silence is 0.
  static constexpr std::int16_t kLevel = 6000;

  explicit ToneSynth(int sample_rate) : sample_rate_(sample_rate) {}

  // Hands over the queue to play (from any thread); until then the synthesiser gives silence.
  void attach(ToneQueue& queue) { queue_.store(&queue, std::memory_order_release); }

  // Fills the next `count` samples, taking tones off the queue as they finish.
  void render(std::int16_t* out, std::size_t count);

  int sample_rate() const { return sample_rate_; }
  // Samples rendered so far.
  std::int64_t samples_done() const { return next_sample_; }
  // The timer cycle at which a sample falls.
  std::int64_t cycle_of_sample(std::int64_t sample) const;

 private:
  std::int16_t level_at(std::int64_t cycle) const;

  int sample_rate_;
  std::atomic<ToneQueue*> queue_{nullptr};
  std::unique_ptr<TonePlayer> player_;
  std::int64_t next_sample_ = 0;
};

}  // namespace console
