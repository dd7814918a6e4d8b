// The speaker on the host's audio device. The window host opens it after the window and closes it
// before SDL shuts down; the device's callback plays the console's tone queue by sample time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "hosts/common/realtime_host.h"
#include "pc/tone_queue.h"
#include "pc/tone_synth.h"

namespace console {

class SdlAudio : public AudioOutput {
 public:
  // Opens the audio device, paused, playing at the volume in percent (0 is silent). Without a
  // device, says so once on standard error and the programs run silently (the console then
  // times the tones by the clock alone).
  explicit SdlAudio(int volume_percent = 100, bool muted = false);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Hands over the tone queue and starts playing it; false when there is no device to play on.
  bool attach(ToneQueue& tones) override;
  // Sounds the short warning beep of a full keyboard buffer over whatever plays.
  void beep() override;
  void set_muted(bool muted) override;
  void set_paused(bool paused) override;
  int record_into(SampleTap* tap) override;

 private:
  static void fill(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  int volume_percent_;
  std::atomic<bool> muted_;
  std::atomic<SampleTap*> tap_{nullptr};
  std::atomic<bool> started_{false};  // the device plays (a tone, a beep or a recording came)
  std::atomic<bool> paused_{false};
  std::unique_ptr<ToneSynth> synth_;
};

// The speaker on the audio device for a host without a window (SDL's audio alone).
std::unique_ptr<AudioOutput> open_sdl_audio(int volume_percent, bool muted);

}  // namespace console
