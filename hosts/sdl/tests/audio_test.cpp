// The speaker on a real SDL audio device: SDL's disk driver plays the samples into a file at the
// pace of a device, so clicks queued at known moments can be found in the samples again. The file
// starts with the silence SDL plays while the device is paused, so the samples the callbacks
// produced are taken from a recording tap and found in the file.
#include "hosts/sdl/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "hosts/common/clock.h"
#include "hosts/common/sample_tap.h"
#include "testing/sound_runs.h"

namespace host::sdl {
namespace {

using namespace std::chrono_literals;

TEST(SdlAudio, ClicksStartOnTheSampleOfTheirMomentPlusTheLatency) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fendrak-audio-" + std::to_string(getpid()));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const auto clock = [start] {
    return host::cycles_from_nanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
  };
  host::SoundSettings settings;
  settings.speaker = pc::SpeakerModel::raw;  // the bare wave: a click is a run of non-zero samples
  std::vector<std::int64_t> queued;
  host::SampleTap tap;  // every sample of the callbacks, from the first
  std::vector<std::int16_t> produced;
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
    // Open a while before it plays, as in the window host: SDL writes silence while paused.
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(audio.record_into(&tap), audio.sample_rate());
    pc::ToneQueue queue;
    ASSERT_TRUE(audio.attach(queue));
    while (audio.first_sample_cycle() < 0) {
      std::this_thread::sleep_for(1ms);
    }
    // 100 clicks at uneven moments, as the comets bounce.
    std::mt19937 random(4);
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(6000 + random() % 9000));
      const std::int64_t now = clock();
      ASSERT_TRUE(queue.try_push(pc::make_tone(100, 0.03, now)));
      queued.push_back(now);
    }
    first_sample_cycle = audio.first_sample_cycle();
    rate = audio.sample_rate();
    // Until the device has played 50 ms past the last click's start (on a loaded machine it lags
    // behind the clock), or for 10 s at most.
    const std::int64_t end_cycle = queued.back() + audio.latency_cycles() + pc::kPitHz / 20;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    std::vector<std::int16_t> more;
    while (first_sample_cycle + static_cast<std::int64_t>(produced.size()) * pc::kPitHz / rate <
               end_cycle &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(5ms);
      tap.take(more);
      produced.insert(produced.end(), more.begin(), more.end());
    }
    audio.record_into(nullptr);
    tap.take(more);
    produced.insert(produced.end(), more.begin(), more.end());
    latency = audio.latency_cycles();
    latency_changes = audio.latency_changes();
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
  // The device played what the callbacks produced, after some silence of its own.
  const auto played = std::search(samples.begin(), samples.end(), produced.begin(), produced.end());
  ASSERT_NE(played, samples.end()) << "the callbacks' samples are not in the device's file";
  EXPECT_TRUE(std::all_of(samples.begin(), played, [](std::int16_t s) { return s == 0; }));
  const std::vector<testing::Sounding> clicks = testing::soundings(produced);
  ASSERT_EQ(clicks.size(), queued.size());
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    // The sample of the moment queued plus the latency, rounded up, and the synthesiser's delay.
    const double exact = static_cast<double>(queued[i] + latency - first_sample_cycle) * rate /
                             static_cast<double>(pc::kPitHz) +
                         pc::ToneSynth::kDelaySamples;
    EXPECT_NEAR(static_cast<double>(clicks[i].first), exact, 1.0) << "click " << i;
  }
}

}  // namespace
}  // namespace host::sdl
