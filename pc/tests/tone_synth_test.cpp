// The synthesiser's output measured as sound: frequencies from the rising edges of the wave,
// lengths from the runs of non-silent samples.
#include "pc/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/host.h"
#include "pc/tone_queue.h"
#include "testing/sound_runs.h"

namespace console {
namespace {

using testing::Sounding;
using testing::soundings;

constexpr int kRate = 48000;

std::vector<std::int16_t> render(ToneSynth& synth, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  // In blocks of 512, as the audio device asks for them.
  for (std::size_t done = 0; done < count; done += 512) {
    synth.render(samples.data() + done, std::min<std::size_t>(512, count - done));
  }
  return samples;
}

// The frequency of the wave from its rising edges (low to high).
double measured_frequency(const std::vector<std::int16_t>& s) {
  std::vector<std::size_t> rising;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] > 0) {
      rising.push_back(i);
    }
  }
  if (rising.size() < 2) {
    return 0;
  }
  const double seconds = static_cast<double>(rising.back() - rising.front()) / kRate;
  return static_cast<double>(rising.size() - 1) / seconds;
}

TEST(ToneSynth, SquareWavesComeOutAtTheTimerFrequency) {
  for (const int hz : {37, 100, 440, 1000, 5000}) {
    ToneQueue queue;
    ASSERT_TRUE(queue.try_push(make_tone(hz, 16)));  // 16 ticks, about 0.88 s
    ToneSynth synth(kRate);
    synth.attach(queue);
    const std::vector<std::int16_t> samples = render(synth, kRate);
    const double expected = static_cast<double>(kPitHz) / make_tone(hz, 16).divisor;
    EXPECT_NEAR(measured_frequency(samples), expected, expected * 0.002) << hz << " Hz";
    const std::vector<Sounding> runs = soundings(samples);
    ASSERT_EQ(runs.size(), 1u);
    // 16 x 32 units of 2048 cycles: 42184.0 samples at 48 kHz.
    EXPECT_NEAR(static_cast<double>(runs[0].length), 16 * 32 * 2048.0 * kRate / kPitHz, 1.0);
    EXPECT_TRUE(queue.empty());
  }
}

TEST(ToneSynth, ClicksOfOneUnitLastAbout1Point7Milliseconds) {
  ToneQueue queue;
  ToneSynth synth(kRate);
  synth.attach(queue);
  std::vector<std::int16_t> samples = render(synth, 1000);  // silence before anything is queued
  queue.try_push(make_tone(100, 0.03));
  std::vector<std::int16_t> more = render(synth, 1000);
  samples.insert(samples.end(), more.begin(), more.end());
  queue.try_push(make_tone(37, 0.01));
  more = render(synth, 1000);
  samples.insert(samples.end(), more.begin(), more.end());

  const std::vector<Sounding> runs = soundings(samples);
  ASSERT_EQ(runs.size(), 2u);
  for (const Sounding& run : runs) {
    // 2048 cycles are 82.4 samples; a click is shorter than half a period of either frequency,
    // so it is one pulse at the high level.
    EXPECT_GE(run.length, 82);
    EXPECT_LE(run.length, 83);
    for (auto i = static_cast<std::size_t>(run.first);
         i < static_cast<std::size_t>(run.first + run.length); ++i) {
      ASSERT_EQ(samples[i], ToneSynth::kLevel);
    }
  }
  // Each click starts at the first sample after it was queued.
  EXPECT_EQ(runs[0].first, 1000);
  EXPECT_EQ(runs[1].first, 2000);
}

TEST(ToneSynth, QueuedTonesFollowEachOtherWithoutAGap) {
  ToneQueue queue;
  for (int i = 0; i < 3; ++i) {
    queue.try_push(make_tone(i % 2 == 0 ? 100 : 37, 1));
  }
  ToneSynth synth(kRate);
  synth.attach(queue);
  const std::vector<std::int16_t> samples = render(synth, kRate / 4);
  const std::vector<Sounding> runs = soundings(samples);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length), 3 * 32 * 2048.0 * kRate / kPitHz, 1.0);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace console
