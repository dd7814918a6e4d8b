// The synthesiser's output measured as sound: frequencies from the rising edges of the wave,
// lengths from the runs of non-silent samples (raw speaker), onsets from the queued moments, and
// the filtered speaker's level and volume.
#include "pc/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pc/tone_queue.h"
#include "testing/sound_runs.h"

namespace pc {
namespace {

using testing::Sounding;
using testing::soundings;

constexpr int kRate = 48000;
constexpr SpeakerSettings kRaw{SpeakerModel::raw};

std::vector<std::int16_t> render(ToneSynth& synth, std::size_t count, std::size_t block = 512) {
  std::vector<std::int16_t> samples(count);
  // In blocks, as the audio device asks for them (512 unless told).
  for (std::size_t done = 0; done < count; done += block) {
    synth.render(samples.data() + done, std::min(block, count - done));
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
    ToneSynth synth(kRate, kRaw);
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
  ToneSynth synth(kRate, kRaw);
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
  // A tone without a queued moment starts at the first sample after it was queued (and comes
  // out the synthesiser's delay later).
  EXPECT_EQ(runs[0].first, 1000 + ToneSynth::kDelaySamples);
  EXPECT_EQ(runs[1].first, 2000 + ToneSynth::kDelaySamples);
}

TEST(ToneSynth, QueuedTonesFollowEachOtherWithoutAGap) {
  ToneQueue queue;
  for (int i = 0; i < 3; ++i) {
    queue.try_push(make_tone(i % 2 == 0 ? 100 : 37, 1));
  }
  ToneSynth synth(kRate, kRaw);
  synth.attach(queue);
  const std::vector<std::int16_t> samples = render(synth, kRate / 4);
  const std::vector<Sounding> runs = soundings(samples);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length), 3 * 32 * 2048.0 * kRate / kPitHz, 1.0);
  EXPECT_TRUE(queue.empty());
}

TEST(ToneSynth, ABurstOfBeepRequestsGivesOneShortBeepEvenWithoutAQueue) {
  ToneSynth synth(kRate);
  std::vector<std::int16_t> samples = render(synth, 1024);
  for (int i = 0; i < 100; ++i) {
    synth.beep();  // a flood of lost strokes between two blocks
  }
  std::vector<std::int16_t> more = render(synth, 2 * 512);
  synth.beep();  // while the first beep sounds: nothing more
  samples.insert(samples.end(), more.begin(), more.end());
  more = render(synth, kRate / 2);
  samples.insert(samples.end(), more.begin(), more.end());
  const std::vector<Sounding> first = soundings(samples);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].first, 1024);
  const double beep_samples = static_cast<double>(ToneSynth::kBeepCycles) * kRate / kPitHz;
  EXPECT_NEAR(static_cast<double>(first[0].length), beep_samples, 1.0);
  const std::vector<std::int16_t> beep(samples.begin() + first[0].first,
                                       samples.begin() + first[0].first + first[0].length);
  const double expected = static_cast<double>(kPitHz) / ToneSynth::kBeepDivisor;
  EXPECT_NEAR(measured_frequency(beep), expected, expected * 0.01);

  synth.beep();  // after it has ended: a second beep
  EXPECT_EQ(soundings(render(synth, kRate / 2)).size(), 1u);
}

TEST(ToneSynth, ABeepLeavesTheTimingOfTheQueuedTonesAlone) {
  // The same tones rendered with and without a beep in the middle of the second one: outside the
  // beep every sample is the same, and the queue empties at the same sample.
  auto play = [](bool with_beep, std::int64_t& emptied_at) {
    ToneQueue queue;
    for (const int hz : {440, 1000, 220}) {
      queue.try_push(make_tone(hz, 3));
    }
    ToneSynth synth(kRate);
    synth.attach(queue);
    std::vector<std::int16_t> samples;
    emptied_at = -1;
    for (int block = 0; block < 60; ++block) {
      if (with_beep && block == 12) {
        synth.beep();
      }
      std::vector<std::int16_t> more(512);
      synth.render(more.data(), more.size());
      samples.insert(samples.end(), more.begin(), more.end());
      if (emptied_at < 0 && queue.empty()) {
        emptied_at = synth.samples_done();
      }
    }
    return samples;
  };
  std::int64_t plain_end = 0;
  std::int64_t beeped_end = 0;
  const std::vector<std::int16_t> plain = play(false, plain_end);
  const std::vector<std::int16_t> beeped = play(true, beeped_end);
  EXPECT_EQ(plain_end, beeped_end);
  EXPECT_GT(plain_end, 0);
  const auto beep_first = static_cast<std::size_t>(12 * 512);
  const auto beep_last =
      beep_first + static_cast<std::size_t>(ToneSynth::kBeepCycles * kRate / kPitHz) + 1;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] != beeped[i]) {
      ASSERT_GE(i, beep_first) << "sample " << i;
      ASSERT_LE(i, beep_last) << "sample " << i;
      ++differing;
    }
  }
  EXPECT_GT(differing, 0u);  // the beep is heard over the tone
}

// Clicks queued at known moments of the program's clock start on the sample of that moment plus
// the latency, to the sample, however the samples are asked for: one by one, in odd blocks or in
// the device's blocks.
TEST(ToneSynth, ATimedToneStartsOnTheSampleOfItsMomentPlusTheLatency) {
  for (const std::size_t block : {std::size_t{1}, std::size_t{97}, std::size_t{480}}) {
    SpeakerSettings settings = kRaw;
    settings.first_sample_cycle = 5'000'000;  // the program had run a while
    settings.latency_cycles = 26'000;         // about 22 ms
    ToneQueue queue;
    ToneSynth synth(kRate, settings);
    synth.attach(queue);
    std::vector<std::int16_t> samples;
    std::vector<std::int64_t> queued;
    std::int64_t moment = settings.first_sample_cycle + 1000;
    for (int click = 0; click < 40; ++click) {
      // The program queues a click, then the device asks for samples up to a little past it.
      moment += 7919 + click * 613;  // irregular gaps of 7-30 ms
      queue.try_push(make_tone(100, 0.03, moment));
      queued.push_back(moment);
      while (synth.cycle_of_sample(synth.samples_done()) < moment) {
        const std::vector<std::int16_t> more = render(synth, block, block);
        samples.insert(samples.end(), more.begin(), more.end());
      }
    }
    const std::vector<std::int16_t> rest = render(synth, kRate / 10);
    samples.insert(samples.end(), rest.begin(), rest.end());
    const std::vector<Sounding> runs = soundings(samples);
    ASSERT_EQ(runs.size(), queued.size()) << block;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const double exact =
          static_cast<double>(queued[i] + settings.latency_cycles - settings.first_sample_cycle) *
              kRate / kPitHz +
          ToneSynth::kDelaySamples;
      EXPECT_EQ(runs[i].first, synth.sample_of_edge(queued[i] + settings.latency_cycles));
      EXPECT_LT(static_cast<double>(runs[i].first) - exact, 1.0) << "click " << i;
      EXPECT_GE(static_cast<double>(runs[i].first) - exact, 0.0) << "click " << i;
    }
  }
}

TEST(ToneSynth, TheFilteredSpeakerGivesTheSameSamplesInAnyBlocks) {
  const auto play = [](std::size_t block) {
    ToneQueue queue;
    SpeakerSettings settings;
    settings.latency_cycles = 1000;
    ToneSynth synth(kRate, settings);
    synth.attach(queue);
    for (int i = 0; i < 20; ++i) {
      queue.try_push(make_tone(37 + i * 311, 0.5, 3000 + i * 40'000));
    }
    return render(synth, kRate, block);
  };
  const std::vector<std::int16_t> device = play(480);
  EXPECT_EQ(play(1), device);
  EXPECT_EQ(play(4096), device);
  EXPECT_GT(*std::max_element(device.begin(), device.end()), 5000);
}

TEST(ToneSynth, VolumeScalesTheSpeakerWithoutClipping) {
  // The loudest the filtered speaker gets: a low tone, whose every edge passes the high pass
  // whole, with a click beside; at full volume it stays clear of full scale.
  const auto play = [](int volume) {
    ToneQueue queue;
    SpeakerSettings settings;
    settings.volume = volume;
    ToneSynth synth(kRate, settings);
    synth.attach(queue);
    queue.try_push(make_tone(37, 4));
    queue.try_push(make_tone(100, 0.03));
    queue.try_push(make_tone(5000, 2));
    return render(synth, kRate / 2);
  };
  const std::vector<std::int16_t> full = play(100);
  const std::vector<std::int16_t> half = play(50);
  const std::vector<std::int16_t> none = play(0);
  const auto [low, high] = std::minmax_element(full.begin(), full.end());
  EXPECT_LT(std::max(-static_cast<int>(*low), static_cast<int>(*high)), 32767 * 7 / 10);
  EXPECT_GT(*high, 10000);
  for (std::size_t i = 0; i < full.size(); ++i) {
    ASSERT_NEAR(half[i], full[i] / 2.0, 1.0) << i;
    ASSERT_EQ(none[i], 0) << i;
  }
}

}  // namespace
}  // namespace pc
