/*
 * Plays the tone queue through an SDL audio device. The constructor opens the device, still
 * paused, and builds the synth for the obtained rate; attach connects the queue and starts
 * playback, and SDL then pulls samples through fill. With device_ at 0, attach returns false and
 * the destructor releases nothing.
 */
#include "console/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

namespace console {
namespace {

// Small buffers keep the clicks close to the picture: 512 samples are about 11 ms at 48 kHz.
constexpr int kSampleRate = 48000;
constexpr Uint16 kBufferSamples = 512;

}  // namespace

SdlAudio::SdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: no audio device, the speaker stays silent (%s)\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlAudio::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // Only the rate may differ from the request; SDL converts format and channels itself, so fill
  // can rely on mono 16-bit samples.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    std::fprintf(stderr, "audio: cannot open an audio device, the speaker stays silent (%s)\n",
                 SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  synth_ = std::make_unique<ToneSynth>(obtained.freq);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    // Once this returns, SDL no longer calls fill, so the synth can go.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::attach(ToneQueue& tones) {
  if (device_ == 0) {
    return false;
  }
  // The queue goes in before unpausing, because fill may run on SDL's audio thread from then on.
  synth_->attach(tones);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->synth_->render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace console
