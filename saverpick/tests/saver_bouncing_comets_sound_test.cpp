// Saver 4's clicks as sound: the synthesiser plays the tone queue beside the saver in virtual
// time, as the audio device would, and the clicks are found again in its samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/tone_synth.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"
#include "testing/sound_runs.h"

namespace saverpick {
namespace {

using ::testing::Sounding;
using ::testing::soundings;

constexpr int kRate = 48000;

// A headless host that sounds the tones itself: its synthesiser renders every sample up to the
// virtual time whenever the program sleeps.
class SynthHost : public host::headless::HeadlessHost {
 public:
  bool attach_tones(pc::ToneQueue& tones) override {
    synth.attach(tones);
    return true;
  }

  void sleep_until(std::int64_t cycles, console::SleepEnd end) override {
    host::headless::HeadlessHost::sleep_until(cycles, end);
    const std::int64_t target = now() * kRate / pc::kPitHz;
    const auto done = static_cast<std::int64_t>(samples.size());
    if (target > done) {
      samples.resize(static_cast<std::size_t>(target));
      synth.render(samples.data() + done, static_cast<std::size_t>(target - done));
    }
  }

  // The raw speaker: the bare wave, so that runs of non-zero samples are the clicks.
  pc::ToneSynth synth{kRate, {pc::SpeakerModel::raw}};
  std::vector<std::int16_t> samples;
};

void run_comets(host::headless::HeadlessHost& host, int frames) {
  host.press(pc::char_key(' '),
             static_cast<std::int64_t>(frames * pc::kPitHz / kCometFramesPerSecond));
  host.time_budget_cycles =
      2 * frames * pc::kPitHz / static_cast<std::int64_t>(kCometFramesPerSecond);
  host.run([] {
    console::seed_random(2024.5f);
    bouncing_comets();
  });
}

TEST(BouncingCometsSound, ClicksSoundWhenAndAsLongAsQueued) {
  constexpr int kFrames = 3000;
  host::headless::HeadlessHost reference;  // the same run, with the clicks recorded as queued tones
  run_comets(reference, kFrames);
  SynthHost host;
  run_comets(host, kFrames);

  // Clicks that follow one another at once (a bounce in a corner) sound as one. Each starts on
  // the sample of the moment it was queued, whenever the synthesiser came to render it.
  std::vector<Sounding> expected;
  std::int64_t previous_end = -1;
  for (const pc::PlayedTone& tone : reference.played_tones()) {
    const std::int64_t first = host.synth.sample_of_edge(tone.start_cycles);
    const std::int64_t last = host.synth.sample_of_edge(tone.start_cycles + tone.length_cycles());
    if (tone.start_cycles == previous_end) {
      expected.back().length = last - expected.back().first;
    } else {
      expected.push_back({first, last - first});
    }
    previous_end = tone.start_cycles + tone.length_cycles();
  }
  ASSERT_GT(expected.size(), 10u);

  const std::vector<Sounding> heard = soundings(host.samples);
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].first, expected[i].first) << "click " << i;
    EXPECT_EQ(heard[i].length, expected[i].length) << "click " << i;
  }
  // A single click is one unit: 82 or 83 samples, 1.7 ms, shorter than half a period of 100 Hz
  // or 37 Hz, so it is one pulse at the high level of the wave.
  for (const Sounding& click : heard) {
    if (click.length < 100) {
      EXPECT_GE(click.length, 82);
      EXPECT_EQ(host.samples[static_cast<std::size_t>(click.first)], pc::ToneSynth::kLevel);
    }
  }
}

}  // namespace
}  // namespace saverpick
