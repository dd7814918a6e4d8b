#include "pc/tone_synth.h"

#include <algorithm>
#include <cmath>

#include "pc/timing.h"

namespace pc {
namespace {

// floor(a / b) for b > 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

ToneSynth::ToneSynth(int sample_rate, SpeakerSettings settings)
    : sample_rate_(sample_rate),
      settings_(settings),
      high_level_(settings.model == SpeakerModel::raw ? kLevel : kFilteredLevel),
      low_level_(settings.model == SpeakerModel::raw ? -kLevel : 0),
      gain_(std::clamp(settings.volume, 0, 100) / 100.0),
      filter_(sample_rate) {}

std::int64_t ToneSynth::cycle_of_sample(std::int64_t sample) const {
  // Exact in 64 bits for centuries of samples.
  return settings_.first_sample_cycle + floor_div(sample * kPitHz, sample_rate_);
}

std::int64_t ToneSynth::sample_of_edge(std::int64_t cycle) const {
  const std::int64_t scaled = (cycle - settings_.first_sample_cycle) * sample_rate_;
  return -floor_div(-scaled, kPitHz) + kDelaySamples;
}

void ToneSynth::add_latency(std::int64_t delta) {
  if (player_ != nullptr) {
    player_->add_latency(delta);
  } else {
    pending_latency_ += delta;
  }
}

std::int64_t ToneSynth::latency_cycles() const {
  return player_ != nullptr ? player_->latency() : settings_.latency_cycles + pending_latency_;
}

void ToneSynth::edge(std::int64_t cycle, double level) {
  const double delta = level - level_;
  level_ = level;
  if (delta == 0) {
    return;
  }
  const std::int64_t scaled = (cycle - settings_.first_sample_cycle) * sample_rate_;
  const std::int64_t whole = floor_div(scaled, kPitHz);
  const double fraction = static_cast<double>(scaled - whole * kPitHz) / kPitHz;
  steps_.add_step(whole, fraction, delta, settings_.model == SpeakerModel::filtered);
}

void ToneSynth::begin(const PlayedTone& tone) {
  tone_ = tone;
  active_ = true;
  next_edge_ = tone.start_cycles;
}

// Draws every edge of the wave up to the cycle: the timer's output is high for the first half of
// each count (divisor / 2 cycles) and low for the rest; each tone starts its wave afresh, as the
// speaker's counter is reloaded, and ends it at its end. A divisor of 0 or 1 toggles nothing
// audible and stays silent.
void ToneSynth::sound_until(std::int64_t cycle) {
  while (true) {
    if (!active_) {
      if (started_count_ == 0) {
        player_->advance_to(cycle, [this](const PlayedTone& tone) {
          if (started_count_ < started_.size()) {
            started_[started_count_++] = tone;
          }
        });
      }
      if (started_count_ == 0) {
        return;
      }
      begin(started_[0]);
      std::copy(started_.begin() + 1,
                started_.begin() + static_cast<std::ptrdiff_t>(started_count_), started_.begin());
      --started_count_;
    }
    const std::int64_t end = tone_.start_cycles + tone_.length_cycles();
    const std::int64_t at = std::min(next_edge_, end);
    if (at > cycle) {
      return;
    }
    if (at == end) {
      edge(end, 0);
      active_ = false;
      continue;
    }
    if (tone_.divisor < 2) {
      next_edge_ = end;
      continue;
    }
    const std::int64_t half = tone_.divisor / 2;
    const bool rising = (at - tone_.start_cycles) % tone_.divisor == 0;
    edge(at, rising ? high_level_ : low_level_);
    next_edge_ = at + (rising ? half : static_cast<std::int64_t>(tone_.divisor) - half);
  }
}

void ToneSynth::render(std::int16_t* out, std::size_t count) {
  ToneQueue* queue = queue_.load(std::memory_order_acquire);
  if (queue != nullptr && player_ == nullptr) {
    // Nothing starts before the first sample rendered from now on.
    player_ = std::make_unique<TonePlayer>(*queue, settings_.latency_cycles + pending_latency_,
                                           cycle_of_sample(next_sample_) - 1);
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
  const bool filtered = settings_.model == SpeakerModel::filtered;
  for (std::size_t i = 0; i < count; ++i, ++next_sample_) {
    const std::int64_t cycle = cycle_of_sample(next_sample_);
    if (player_ != nullptr) {
      sound_until(cycle);
    }
    double sample = steps_.next();
    if (filtered) {
      sample = filter_.next(sample);
    }
    // The beep covers the speaker while it sounds: a plain square wave at the raw level.
    if (cycle < beep_end_cycles_) {
      const std::int64_t phase = (cycle - beep_start_cycles_) % kBeepDivisor;
      sample = phase < static_cast<std::int64_t>(kBeepDivisor / 2) ? kLevel : -kLevel;
    }
    sample = std::clamp(std::round(sample * gain_), -32767.0, 32767.0);
    out[i] = static_cast<std::int16_t>(sample);
  }
}

}  // namespace pc
