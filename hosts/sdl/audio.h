// The speaker on the host's audio device. The window host opens it after the window and closes it
// before SDL shuts down; the device's callback plays the console's tone queue by sample time.
//
// The first sample of the stream stands for the program's clock at the first callback; from there
// samples count at the device's rate, and a tone starts on the sample of the moment it was queued
// plus a fixed latency (two buffers and a little), so clicks keep their spacing to the sample
// whatever block of samples they fall into. Should the device's clock drift from the program's
// far enough that a tone would come late (or much later than needed), the latency is set anew
// once, between tones.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "hosts/common/audio_output.h"
#include "hosts/common/display_settings.h"
#include "pc/tone_queue.h"
#include "pc/tone_synth.h"

namespace host::sdl {

class SdlAudio : public host::AudioOutput {
 public:
  // Opens the audio device, paused (and muted when the sound says so); with verbose, says how
  // the audio runs. Without a device, says so once on standard error and the programs run
  // silently (the console then times the tones by the clock alone). The program's clock comes
  // from the host (set_clock) before the first tone.
  explicit SdlAudio(const host::SoundSettings& sound, bool verbose = false);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Hands over the tone queue and starts playing it; false when there is no device to play on.
  bool attach(pc::ToneQueue& tones) override;
  void set_clock(std::function<std::int64_t()> clock) override;
  // Sounds the short warning beep of a full keyboard buffer over whatever plays.
  void beep() override;
  void set_muted(bool muted) override;
  void set_paused(bool paused) override;
  int record_into(host::SampleTap* tap) override;

  bool open() const { return device_ != 0; }
  int sample_rate() const { return sample_rate_; }
  int buffer_samples() const { return buffer_samples_; }
  // The cycle the first sample stands for (known from the first callback on, -1 before), and
  // how long after being queued a tone starts now.
  std::int64_t first_sample_cycle() const { return first_sample_cycle_; }
  std::int64_t latency_cycles() const { return latency_cycles_; }
  // How often the latency was set anew since the start.
  int latency_changes() const { return latency_changes_; }

 private:
  static void fill(void* self, std::uint8_t* stream, int bytes);
  void render(std::int16_t* out, std::size_t count);
  void keep_latency_clear(std::int64_t lead);
  // Lets the device play (unless paused): from the first tone, beep or recording on.
  void start();

  std::uint32_t device_ = 0;
  int sample_rate_ = 0;
  int buffer_samples_ = 0;
  bool verbose_ = false;
  pc::SpeakerSettings speaker_;
  std::function<std::int64_t()> clock_;
  std::atomic<pc::ToneQueue*> queue_{nullptr};
  std::atomic<bool> muted_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> beep_wanted_{false};        // a beep asked for before the synthesiser was made
  std::atomic<host::SampleTap*> tap_{nullptr};  // read by the callback under the device's lock
  std::unique_ptr<pc::ToneSynth>
      synth_;              // made by the first callback, which fixes the sample clock
  bool attached_ = false;  // the synthesiser plays the tone queue
  std::atomic<std::int64_t> first_sample_cycle_{-1};
  std::atomic<std::int64_t> latency_cycles_{0};
  std::atomic<int> latency_changes_{0};
  // How far ahead of the program's clock the callbacks of about the last second rendered.
  std::int64_t lead_max_ = 0;
  std::int64_t lead_window_max_ = 0;
  int lead_window_count_ = 0;
};

// The speaker on the audio device for a host without a window (SDL's audio alone).
std::unique_ptr<host::AudioOutput> open_sdl_audio(const host::SoundSettings& sound,
                                                  bool verbose = false);

}  // namespace host::sdl
