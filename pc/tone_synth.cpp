#include "pc/tone_synth.h"

#include "pc/timing.h"

namespace console {

std::int64_t ToneSynth::cycle_of_sample(std::int64_t sample) const {
  // Exact in 64 bits for centuries of samples.
  return sample * kPitHz / sample_rate_;
}

namespace {

// A square wave of the given divisor that starts high at the given cycle.
std::int16_t square_wave(std::int64_t cycle, std::int64_t start, std::uint32_t divisor) {
  const std::int64_t phase = (cycle - start) % divisor;
  return phase < static_cast<std::int64_t>(divisor / 2) ? ToneSynth::kLevel : -ToneSynth::kLevel;
}

}  // namespace

std::int16_t ToneSynth::level_at(std::int64_t cycle) const {
  if (cycle < beep_end_cycles_) {
    return square_wave(cycle, beep_start_cycles_, kBeepDivisor);
  }
  return player_ == nullptr ? std::int16_t{0} : tone_level_at(cycle);
}

std::int16_t ToneSynth::tone_level_at(std::int64_t cycle) const {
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
  return square_wave(cycle, tone.start_cycles, tone.divisor);
}

void ToneSynth::render(std::int16_t* out, std::size_t count) {
  ToneQueue* queue = queue_.load(std::memory_order_acquire);
  if (queue != nullptr && player_ == nullptr) {
    player_ = std::make_unique<TonePlayer>(*queue);
  }
  const std::uint64_t requests = beep_requests_.load(std::memory_order_relaxed);
  if (requests != beep_requests_seen_) {
    beep_requests_seen_ = requests;
    const std::int64_t now = cycle_of_sample(next_sample_);
    if (now >= beep_end_cycles_) {
      beep_start_cycles_ = now;
      beep_end_cycles_ = now + kBeepCycles;
    }
  }
  for (std::size_t i = 0; i < count; ++i, ++next_sample_) {
    const std::int64_t cycle = cycle_of_sample(next_sample_);
    if (player_ != nullptr) {
      player_->advance_to(cycle);
    }
    out[i] = level_at(cycle);
  }
}

}  // namespace console
