// The sound of a headless run: the tones the program played, rendered by the speaker's
// synthesiser as the window's audio device would play them (48 kHz, 16-bit mono).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/tone_player.h"
#include "pc/tone_queue.h"
#include "pc/tone_synth.h"

namespace host::headless {

inline constexpr int kRecordingSampleRate = 48000;

// The samples of a run rendered while it goes, handed on in pieces of a bounded size, so that a
// sound of any length takes the memory of one piece. Each tone goes to the synthesiser's queue
// just before the first sample at or after its start, so tones that follow one another play back
// to back, and a tone after a silence starts on the first sample of its time. The speaker model is
// the window's (filtered unless asked otherwise).
class SoundStream {
 public:
  using Sink = std::function<void(const std::int16_t* samples, std::size_t count)>;
  SoundStream(int sample_rate, pc::SpeakerModel speaker, Sink sink);

  // A tone the program started; tones come in the order of their start, none before the last.
  void add(const pc::PlayedTone& tone);
  // Renders the samples up to end_cycles (no tone starts after it) and hands on the rest.
  void finish(std::int64_t end_cycles);

 private:
  // The first sample whose time is at or after a time.
  std::int64_t first_sample_at(std::int64_t cycles) const;
  void render_until(std::int64_t sample);

  int sample_rate_;
  Sink sink_;
  pc::ToneQueue queue_;
  pc::ToneSynth synth_;
  std::int64_t done_ = 0;
  // Tones whose first sample may lie past the end of the run: all on the same sample, held until
  // a later tone or the end shows that the sample is part of the run.
  std::vector<pc::PlayedTone> held_;
  std::vector<std::int16_t> piece_;
};

// The samples from the start of the run until end_cycles, all at once.
std::vector<std::int16_t> synthesise(const std::vector<pc::PlayedTone>& tones,
                                     std::int64_t end_cycles,
                                     int sample_rate = kRecordingSampleRate,
                                     pc::SpeakerModel speaker = pc::SpeakerModel::filtered);

}  // namespace host::headless
