#include "hosts/headless/played_sound.h"

#include <algorithm>

#include "pc/tone_queue.h"
#include "pc/tone_synth.h"

namespace console {

std::vector<std::int16_t> synthesise(const std::vector<PlayedTone>& tones, std::int64_t end_cycles,
                                     int sample_rate, SpeakerModel speaker) {
  const std::int64_t count = std::max<std::int64_t>(0, end_cycles) * sample_rate / kPitHz;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  ToneQueue queue;
  SpeakerSettings settings;
  settings.model = speaker;
  ToneSynth synth(sample_rate, settings);
  synth.attach(queue);
  std::int64_t done = 0;
  const auto render_until = [&](std::int64_t sample) {
    sample = std::min(sample, count);
    if (sample > done) {
      synth.render(&samples[static_cast<std::size_t>(done)],
                   static_cast<std::size_t>(sample - done));
      done = sample;
    }
  };
  for (const PlayedTone& tone : tones) {
    // The first sample whose time is at or after the tone's start.
    render_until((tone.start_cycles * sample_rate + kPitHz - 1) / kPitHz);
    if (done >= count) {
      break;
    }
    queue.try_push(Tone{tone.divisor, tone.units});
  }
  render_until(count);
  return samples;
}

}  // namespace console
