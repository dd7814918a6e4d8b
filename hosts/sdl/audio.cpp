#include "hosts/sdl/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace console {
namespace {

// Small buffers keep the clicks close to the picture: 512 samples are about 11 ms at 48 kHz.
constexpr int kSampleRate = 48000;
constexpr Uint16 kBufferSamples = 512;

// The sound libraries under SDL write their own complaints to standard error when there is no
// device. They are held back while the device is opened, so that one "audio:" line says what
// happened. Only the main thread runs at that point.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) {
      dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
      close(null);
    }
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// Opens the device for the synthesiser's format; on failure returns 0 and says why in error.
SDL_AudioDeviceID open_device(void* userdata, SDL_AudioCallback callback, SDL_AudioSpec& obtained,
                              std::string& error) {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio device (") + SDL_GetError() + ")";
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = callback;
  wanted.userdata = userdata;
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    error = std::string("cannot open an audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

}  // namespace

SdlAudio::SdlAudio(int volume_percent, bool muted)
    : volume_percent_(std::clamp(volume_percent, 0, 100)), muted_(muted) {
  SDL_AudioSpec obtained{};
  std::string error;
  device_ = open_device(this, &SdlAudio::fill, obtained, error);
  if (device_ == 0) {
    std::fprintf(stderr, "audio: %s; the speaker stays silent\n", error.c_str());
    return;
  }
  synth_ = std::make_unique<ToneSynth>(obtained.freq);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::attach(ToneQueue& tones) {
  if (device_ == 0) {
    return false;
  }
  synth_->attach(tones);
  started_ = true;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return true;
}

void SdlAudio::set_muted(bool muted) { muted_ = muted; }

void SdlAudio::set_paused(bool paused) {
  paused_ = paused;
  if (device_ != 0 && started_) {
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
}

int SdlAudio::record_into(SampleTap* tap) {
  if (device_ == 0) {
    return 0;
  }
  // The callback reads the tap under the device's lock, so it never sees one that has gone.
  SDL_LockAudioDevice(device_);
  tap_ = tap;
  SDL_UnlockAudioDevice(device_);
  // A recording runs from its start, silence included.
  started_ = true;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return synth_->sample_rate();
}

void SdlAudio::beep() {
  if (device_ == 0) {
    return;
  }
  synth_->beep();
  started_ = true;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  audio->synth_->render(samples, count);
  if (SampleTap* tap = audio->tap_.load()) {
    tap->put(samples, count);
  }
  if (audio->muted_) {
    std::fill_n(samples, count, std::int16_t{0});
  } else if (audio->volume_percent_ < 100) {
    // The synthesiser's levels stay well inside 16 bits, and scaling only makes them smaller.
    for (std::size_t i = 0; i < count; ++i) {
      samples[i] = static_cast<std::int16_t>(samples[i] * audio->volume_percent_ / 100);
    }
  }
}

std::unique_ptr<AudioOutput> open_sdl_audio(int volume_percent, bool muted) {
  // The host handles the stop signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return std::make_unique<SdlAudio>(volume_percent, muted);
}

}  // namespace console
