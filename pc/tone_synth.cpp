#include "pc/tone_synth.h"

#include "pc/timing.h"

namespace console {

std::int64_t ToneSynth::cycle_of_sample(std::int64_t sample) const {
  // Exact in 64 bits for centuries of samples.
  return sample * kPitHz / sample_rate_;
}

std::int16_t ToneSynth::level_at(std::int64_t cycle) const {
  if (!player_->sounding()) {
    return 0;
  }
  const PlayedTone& tone = player_->current();
  // A divisor of 0 or 1 is no audible wave (the counter would not toggle the output usefully).
  if (tone.divisor < 2) {
    return 0;
  }
  // The timer's output is high for the first half of each count and low for the second; every
  // tone starts its wave afresh, as the speaker's counter is reloaded.
  const std::int64_t phase = (cycle - tone.start_cycles) % tone.divisor;
  return phase < static_cast<std::int64_t>(tone.divisor / 2) ? kLevel : -kLevel;
}

void ToneSynth::render(std::int16_t* out, std::size_t count) {
  ToneQueue* queue = queue_.load(std::memory_order_acquire);
  if (queue != nullptr && player_ == nullptr) {
    player_ = std::make_unique<TonePlayer>(*queue);
  }
  for (std::size_t i = 0; i < count; ++i, ++next_sample_) {
    if (player_ == nullptr) {
      out[i] = 0;
      continue;
    }
    const std::int64_t cycle = cycle_of_sample(next_sample_);
    player_->advance_to(cycle);
    out[i] = level_at(cycle);
  }
}

}  // namespace console
