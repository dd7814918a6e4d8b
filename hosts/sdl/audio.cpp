#include "hosts/sdl/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "pc/speaker_filter.h"

namespace host::sdl {
namespace {

// Small buffers keep the clicks close to the picture: 480 samples are 10 ms at 48 kHz.
constexpr int kSampleRate = 48000;
constexpr Uint16 kBufferSamples = 480;
// The latency beyond what the device's callbacks need: a little room at first, and how far
// above the need it may grow (a device slower than the clock) before it is set anew.
constexpr std::int64_t kLatencyRoom = pc::kPitHz / 500;  // 2 ms
constexpr std::int64_t kLatencySlack = pc::kPitHz / 20;  // 50 ms
constexpr int kCallbacksPerWindow = 100;                 // about a second of leads

// The sound libraries under SDL write their own complaints to standard error when there is no
// device. They are held back while the device is opened, so that one "audio:" line says what
// happened. Only the main thread runs at that point.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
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

double milliseconds(std::int64_t cycles) {
  return 1000.0 * static_cast<double>(cycles) / pc::kPitHz;
}

}  // namespace

SdlAudio::SdlAudio(const host::SoundSettings& sound, bool verbose)
    : verbose_(verbose), muted_(sound.muted) {
  speaker_.model = sound.speaker;
  speaker_.volume = sound.volume;
  SDL_AudioSpec obtained{};
  std::string error;
  device_ = open_device(this, &SdlAudio::fill, obtained, error);
  if (device_ == 0) {
    std::fprintf(stderr, "audio: %s; the speaker stays silent\n", error.c_str());
    return;
  }
  sample_rate_ = obtained.freq;
  buffer_samples_ = obtained.samples;
  const std::int64_t buffer =
      static_cast<std::int64_t>(buffer_samples_) * pc::kPitHz / sample_rate_;
  // A tone queued just after one callback is rendered by the next, which may come a buffer
  // early when the device fills up ahead.
  speaker_.latency_cycles = 2 * buffer + kLatencyRoom;
  latency_cycles_ = speaker_.latency_cycles;
  if (verbose_) {
    std::fprintf(stderr,
                 "audio: %d Hz, %d-sample buffers, speaker %s (high pass %.0f Hz, low pass %.0f "
                 "Hz), volume %d, tones start %.1f ms after they are queued\n",
                 sample_rate_, buffer_samples_,
                 std::string(host::speaker_model_name(speaker_.model)).c_str(),
                 pc::SpeakerFilter::kHighPassHz, pc::SpeakerFilter::kLowPassHz, speaker_.volume,
                 milliseconds(speaker_.latency_cycles));
  }
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::attach(pc::ToneQueue& tones) {
  if (device_ == 0) {
    return false;
  }
  queue_.store(&tones, std::memory_order_release);
  start();
  return true;
}

void SdlAudio::set_clock(std::function<std::int64_t()> clock) {
  if (device_ == 0) {
    clock_ = std::move(clock);
    return;
  }
  SDL_LockAudioDevice(device_);
  clock_ = std::move(clock);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::start() {
  started_ = true;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

void SdlAudio::beep() {
  if (device_ == 0) {
    return;
  }
  beep_wanted_ = true;
  start();
}

void SdlAudio::set_muted(bool muted) { muted_ = muted; }

void SdlAudio::set_paused(bool paused) {
  paused_ = paused;
  if (device_ != 0 && started_) {
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
}

int SdlAudio::record_into(host::SampleTap* tap) {
  if (device_ == 0) {
    return 0;
  }
  SDL_LockAudioDevice(device_);
  tap_ = tap;
  SDL_UnlockAudioDevice(device_);
  start();  // a recording runs from its start, silence included
  return sample_rate_;
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SdlAudio*>(self)->render(reinterpret_cast<std::int16_t*>(stream),
                                       static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

// Keeps the latency at least what the callbacks need: a tone queued just after one callback must
// still be ahead of where the next renders. Raised at once when the need grows; lowered only when
// it has become far more than needed.
void SdlAudio::keep_latency_clear(std::int64_t lead) {
  lead_window_max_ = std::max(lead_window_max_, lead);
  lead_max_ = std::max(lead_max_, lead);
  if (++lead_window_count_ == kCallbacksPerWindow) {
    lead_max_ = lead_window_max_;  // the leads of the last one or two windows count
    lead_window_max_ = lead;
    lead_window_count_ = 0;
  }
  const std::int64_t buffer =
      static_cast<std::int64_t>(buffer_samples_) * pc::kPitHz / sample_rate_;
  // A device slower than the clock makes the lead negative: less latency is needed then, and
  // keeping more would let the delay of the sound grow without end.
  const std::int64_t needed = buffer + lead_max_ + kLatencyRoom / 2;
  const std::int64_t latency = synth_->latency_cycles();
  if (latency >= needed && latency <= needed + kLatencySlack) {
    return;
  }
  const std::int64_t wanted = needed + kLatencyRoom;
  synth_->add_latency(wanted - latency);
  latency_cycles_ = wanted;
  ++latency_changes_;
  if (verbose_) {
    std::fprintf(stderr, "audio: tones now start %.1f ms after they are queued\n",
                 milliseconds(wanted));
  }
}

void SdlAudio::render(std::int16_t* out, std::size_t count) {
  pc::ToneQueue* queue = queue_.load(std::memory_order_acquire);
  if (synth_ == nullptr && clock_) {
    // The first callback with a clock fixes the sample clock: its first sample is now.
    const std::int64_t now = clock_();
    speaker_.first_sample_cycle = now;
    first_sample_cycle_ = now;
    synth_ = std::make_unique<pc::ToneSynth>(sample_rate_, speaker_);
  }
  if (synth_ == nullptr) {
    std::fill(out, out + count, std::int16_t{0});
  } else {
    if (queue != nullptr && !attached_) {
      synth_->attach(*queue);
      attached_ = true;
    }
    if (beep_wanted_.exchange(false)) {
      synth_->beep();
    }
    if (attached_) {
      keep_latency_clear(synth_->cycle_of_sample(synth_->samples_done()) - clock_());
    }
    synth_->render(out, count);
  }
  if (host::SampleTap* tap = tap_.load()) {
    tap->put(out, count);
  }
  if (muted_) {
    std::fill(out, out + count, std::int16_t{0});
  }
}

std::unique_ptr<host::AudioOutput> open_sdl_audio(const host::SoundSettings& sound, bool verbose) {
  // The host handles the stop signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return std::make_unique<SdlAudio>(sound, verbose);
}

}  // namespace host::sdl
