// The speaker on a real SDL audio device: SDL's disk driver plays the samples into a file at the
// pace of a device, so clicks queued at known moments can be found in the samples again.
#include "hosts/sdl/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "hosts/common/clock.h"
#include "testing/sound_runs.h"

namespace console {
namespace {

using namespace std::chrono_literals;

TEST(SdlAudio, ClicksStartOnTheSampleOfTheirMomentPlusTheLatency) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fendrak-audio-" + std::to_string(getpid()));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const auto clock = [start] {
    return cycles_from_nanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
  };
  DisplaySettings settings;
  settings.speaker = SpeakerModel::raw;  // the bare wave: a click is a run of non-zero samples
  std::vector<std::int64_t> queued;
  std::int64_t first_sample_cycle = -1;
  std::int64_t latency = 0;
  int rate = 0;
  int latency_changes = 0;
  {
    SdlAudio audio(settings);
    audio.set_clock(clock);
    if (!audio.open()) {
      GTEST_SKIP() << "SDL has no disk audio driver here";
    }
    ToneQueue queue;
    ASSERT_TRUE(audio.attach(queue));
    while (audio.first_sample_cycle() < 0) {
      std::this_thread::sleep_for(1ms);
    }
    // 100 clicks at uneven moments, as the comets bounce.
    std::mt19937 random(4);
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(6000 + random() % 9000));
      const std::int64_t now = clock();
      ASSERT_TRUE(queue.try_push(make_tone(100, 0.03, now)));
      queued.push_back(now);
    }
    std::this_thread::sleep_for(150ms);
    first_sample_cycle = audio.first_sample_cycle();
    latency = audio.latency_cycles();
    latency_changes = audio.latency_changes();
    rate = audio.sample_rate();
  }
  SDL_Quit();
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
    samples.push_back(sample);
  }
  std::filesystem::remove(file);

  EXPECT_EQ(latency_changes, 0);
  const std::vector<testing::Sounding> clicks = testing::soundings(samples);
  ASSERT_EQ(clicks.size(), queued.size());
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    // The sample of the moment queued plus the latency, rounded up, and the synthesiser's delay.
    const double exact = static_cast<double>(queued[i] + latency - first_sample_cycle) * rate /
                             static_cast<double>(kPitHz) +
                         ToneSynth::kDelaySamples;
    EXPECT_NEAR(static_cast<double>(clicks[i].first), exact, 1.0) << "click " << i;
  }
}

}  // namespace
}  // namespace console
