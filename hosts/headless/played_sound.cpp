#include "hosts/headless/played_sound.h"

#include <algorithm>

namespace host::headless {
namespace {

constexpr std::size_t kPieceSamples = 4096;

pc::SpeakerSettings settings_for(pc::SpeakerModel speaker) {
  pc::SpeakerSettings settings;
  settings.model = speaker;
  return settings;
}

}  // namespace

SoundStream::SoundStream(int sample_rate, pc::SpeakerModel speaker, Sink sink)
    : sample_rate_(sample_rate),
      sink_(std::move(sink)),
      synth_(sample_rate, settings_for(speaker)) {
  synth_.attach(queue_);
}

std::int64_t SoundStream::first_sample_at(std::int64_t cycles) const {
  return (cycles * sample_rate_ + pc::kPitHz - 1) / pc::kPitHz;
}

void SoundStream::render_until(std::int64_t sample) {
  while (done_ < sample) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(sample - done_, static_cast<std::int64_t>(kPieceSamples)));
    piece_.resize(count);
    synth_.render(piece_.data(), count);
    sink_(piece_.data(), count);
    done_ += static_cast<std::int64_t>(count);
  }
}

// Every sample before a tone's first one lies before its start, and so within the run: those are
// rendered at once. Its first sample itself belongs to the run only if the run goes on past it,
// which the next tone on a later sample (or the end) tells.
void SoundStream::add(const pc::PlayedTone& tone) {
  const std::int64_t first = first_sample_at(tone.start_cycles);
  if (!held_.empty() && first_sample_at(held_.front().start_cycles) < first) {
    render_until(first_sample_at(held_.front().start_cycles));
    for (const pc::PlayedTone& waiting : held_) {
      queue_.try_push(pc::Tone{waiting.divisor, waiting.units});
    }
    held_.clear();
  }
  if (held_.empty()) {
    render_until(first - 1);
  }
  held_.push_back(tone);
}

void SoundStream::finish(std::int64_t end_cycles) {
  const std::int64_t count = std::max<std::int64_t>(0, end_cycles) * sample_rate_ / pc::kPitHz;
  if (!held_.empty()) {
    const std::int64_t first = first_sample_at(held_.front().start_cycles);
    render_until(std::min(first, count));
    if (first < count) {
      for (const pc::PlayedTone& waiting : held_) {
        queue_.try_push(pc::Tone{waiting.divisor, waiting.units});
      }
    }
    held_.clear();
  }
  render_until(count);
}

std::vector<std::int16_t> synthesise(const std::vector<pc::PlayedTone>& tones,
                                     std::int64_t end_cycles, int sample_rate,
                                     pc::SpeakerModel speaker) {
  std::vector<std::int16_t> samples;
  SoundStream stream(sample_rate, speaker, [&samples](const std::int16_t* s, std::size_t n) {
    samples.insert(samples.end(), s, s + n);
  });
  for (const pc::PlayedTone& tone : tones) {
    stream.add(tone);
  }
  stream.finish(end_cycles);
  return samples;
}

}  // namespace host::headless
