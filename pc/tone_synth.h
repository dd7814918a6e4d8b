// The PC speaker as samples: plays the tone queue by sample time and gives the square wave the
// timer makes, at the frequency 1193182 / divisor, with silence between tones. Sample n stands
// for the timer cycle first_sample_cycle + n x 1193182 / rate, and a tone starts at the moment
// it was queued plus a fixed latency, placed between samples to the cycle, so its onset neither
// waits for the next block of samples nor wanders. The filtered model draws each edge of the
// wave band-limited (no mirror tones) and passes the result through a model of the speaker; the
// raw model gives the bare square wave as plain sampling does. It runs on the audio thread (a
// host's audio callback) or in a test; it never reads a clock of its own.
//
// Beside the program's tones it sounds the keyboard's warning beep when a stroke is lost to a
// full keyboard buffer: a short beep that covers what the speaker would give meanwhile, while the
// tone queue goes on playing by its own time underneath, so no tone is moved or lost by it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "pc/band_limited_steps.h"
#include "pc/speaker_filter.h"
#include "pc/timing.h"
#include "pc/tone_player.h"
#include "pc/tone_queue.h"

namespace pc {

// How the speaker sounds: through a model of a PC speaker's response (filtered), or as the bare
// square wave the timer gives (raw).
enum class SpeakerModel { filtered, raw };

struct SpeakerSettings {
  SpeakerModel model = SpeakerModel::filtered;
  int volume = 100;  // 0-100, a share of the full level
  std::int64_t first_sample_cycle = 0;
  std::int64_t latency_cycles = 0;
};

class ToneSynth {
 public:
  // The raw model's levels: the wave's high half, its low half the negative, silence 0.
  static constexpr std::int16_t kLevel = 6000;
  // The filtered model's speaker input while the timer's output is high (low and silence are
  // 0); at full volume the loudest wave, a low tone whose edges the high pass lets through
  // whole, peaks near -6 dBFS.
  static constexpr double kFilteredLevel = 15000;
  // Output samples lag the timer by this many samples (the band-limited edges' rise), in both
  // models.
  static constexpr int kDelaySamples = BandLimitedSteps::kDelay;

  // The warning beep: about 880 Hz for 64 tone units (two clock ticks, about 0.11 s).
  static constexpr std::uint32_t kBeepDivisor = 1356;
  static constexpr std::int64_t kBeepCycles = 64 * kCyclesPerToneUnit;

  explicit ToneSynth(int sample_rate, SpeakerSettings settings = {});

  // Asks for the warning beep (from any thread). It starts with the next samples rendered; a
  // request while a beep sounds adds nothing.
  void beep() { beep_requests_.fetch_add(1, std::memory_order_relaxed); }

  // Hands over the queue to play (from any thread); until then the synthesiser gives silence.
  void attach(ToneQueue& queue) { queue_.store(&queue, std::memory_order_release); }

  // Fills the next `count` samples, taking tones off the queue as they finish.
  void render(std::int16_t* out, std::size_t count);

  int sample_rate() const { return sample_rate_; }
  const SpeakerSettings& settings() const { return settings_; }
  // Samples rendered so far.
  std::int64_t samples_done() const { return next_sample_; }
  // The timer cycle a sample stands for (its first cycle).
  std::int64_t cycle_of_sample(std::int64_t sample) const;
  // The sample on which a wave edge at a cycle first shows in the raw model (the first whose
  // cycle is at or after it), delay included.
  std::int64_t sample_of_edge(std::int64_t cycle) const;
  // Moves the start of tones that have not started yet by delta cycles, keeping them clear of a
  // device's drift against the program's clock.
  void add_latency(std::int64_t delta_cycles);
  std::int64_t latency_cycles() const;

 private:
  void sound_until(std::int64_t cycle);
  void begin(const PlayedTone& tone);
  void edge(std::int64_t cycle, double level);

  int sample_rate_;
  SpeakerSettings settings_;
  double high_level_;
  double low_level_;
  double gain_;
  std::atomic<ToneQueue*> queue_{nullptr};
  std::unique_ptr<TonePlayer> player_;
  std::int64_t pending_latency_ = 0;  // added before a player exists
  BandLimitedSteps steps_;
  SpeakerFilter filter_;
  std::int64_t next_sample_ = 0;

  // The tone whose edges are being drawn, and tones started while it still had edges to draw.
  bool active_ = false;
  PlayedTone tone_;
  std::int64_t next_edge_ = 0;
  double level_ = 0;  // the speaker input now
  std::array<PlayedTone, ToneQueue::kCapacity + 1> started_{};
  std::size_t started_count_ = 0;

  std::atomic<std::uint64_t> beep_requests_{0};
  std::uint64_t beep_requests_seen_ = 0;
  std::int64_t beep_start_cycles_ = 0;
  std::int64_t beep_end_cycles_ = 0;  // no beep sounds from here on
};

}  // namespace pc
