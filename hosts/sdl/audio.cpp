#include "hosts/sdl/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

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

SdlAudio::SdlAudio() {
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
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->synth_->render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
  if (audio->muted_) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
  }
}

std::unique_ptr<AudioOutput> open_sdl_audio() {
  // The host handles the stop signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return std::make_unique<SdlAudio>();
}

}  // namespace console
