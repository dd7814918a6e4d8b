// Headless runs written to files, read back: the GIF shows the headless host's pictures slot by
// slot (blink phases included) with delays that add up to the run's time, the WAV holds the
// synthesiser's samples for the tones played, and the same run gives the same bytes again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/console.h"
#include "hosts/common/clock.h"
#include "hosts/common/gif_recorder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/played_sound.h"
#include "pc/tone_synth.h"
#include "testing/capture_readers.h"
#include "testing/test_folder.h"

namespace host::headless {
namespace {

namespace fs = std::filesystem;

// Changes at tick edges and at odd moments between them, a blinking cell, then the input line
// with its blinking cursor until the typed answer.
void changing_text() {
  console::set_color(30, 1);  // blinking yellow on blue
  console::print_text("blinks");
  console::set_color(7, 0);
  for (int i = 0; i < 12; ++i) {
    console::locate(5, 1 + i);
    console::print_text("*");
    console::wait_seconds(0.06);
  }
  for (int k = 0; k < 900; ++k) {
    console::spend_reference_time(0.0013);
    if (k % 37 == 0) {
      console::locate(7, 1 + k / 37);
      console::print_text("+");
    }
  }
  console::input_number("Zahl? ");
  console::locate(9, 1);
  console::print_text("fertig");
}

std::uint64_t fingerprint(const std::vector<std::uint32_t>& pixels, int width, int height,
                          int stride) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      h = (h ^ pixels[static_cast<std::size_t>(y * stride + x)]) * 1099511628211ull;
    }
  }
  return h;
}

class HeadlessCapture : public ::testing::FolderTest {
 protected:
};

TEST_F(HeadlessCapture, TheGifShowsEverySlotsLastPicture) {
  host::HeadlessOptions options;
  options.keys = "{wait 4}42{Enter}";
  options.seconds = 6;
  options.gif = folder_ / "run.gif";
  options.png = folder_ / "run.png";
  ASSERT_EQ(run_headless("test", changing_text, options), 0);

  // The same run, watched directly: what the host shows at the last moment of every slot.
  HeadlessHost host;
  host.start_seconds = 0;
  host.time_budget_cycles = pc::seconds_to_cycles(6);
  host.type("42\r", pc::seconds_to_cycles(4));
  std::vector<std::uint64_t> slot_pictures;
  host.on_time_passes = [&](const pc::Display& d, std::int64_t from, std::int64_t to) {
    for (std::int64_t slot = host::gif_slot(from);; ++slot) {
      const std::int64_t last =
          (slot + 1) * pc::kPitHz / 50 + ((slot + 1) * pc::kPitHz % 50 != 0) - 1;
      if (last >= to) {
        break;
      }
      if (last >= from) {
        ASSERT_EQ(static_cast<std::int64_t>(slot_pictures.size()), slot);
        const pc::Picture p = render(d, host::refreshes_from_cycles(last));
        slot_pictures.push_back(fingerprint(p.pixels, p.width, p.height, p.width));
      }
    }
  };
  host.run(changing_text);
  const std::int64_t end = host.now();
  const pc::Picture last = render(host.display(), host::refreshes_from_cycles(end));

  const testing::GifMovie movie = testing::read_gif(options.gif);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.total_delay_cs(), host::centiseconds(end));
  std::size_t frame = 0;
  int frame_end_cs = movie.frames[0].delay_cs;
  int blink_frames = 0;
  for (std::size_t slot = 0; slot < slot_pictures.size(); ++slot) {
    while (static_cast<int>(slot) * 2 >= frame_end_cs) {
      ++frame;
      ASSERT_LT(frame, movie.frames.size());
      frame_end_cs += movie.frames[frame].delay_cs;
    }
    ASSERT_EQ(fingerprint(movie.frames[frame].screen, 720, 400, movie.width), slot_pictures[slot])
        << "slot " << slot << ", frame " << frame;
    blink_frames += slot > 0 && slot_pictures[slot] != slot_pictures[slot - 1] ? 1 : 0;
  }
  EXPECT_EQ(fingerprint(movie.frames.back().screen, 720, 400, movie.width),
            fingerprint(last.pixels, 720, 400, 720));
  // The blinking cell and cursor change the picture about nine times a second on their own.
  EXPECT_GT(blink_frames, 40);
  EXPECT_EQ(testing::read_gif(options.gif).frames.size(), movie.frames.size());
}

// Tones back to back from the start, a silence, and a tone that starts between two samples.
void tones() {
  console::play_tone(440, 2);
  console::play_tone(1000, 1);
  console::play_tone(37, 0.5);
  console::wait_seconds(0.5);
  console::spend_reference_time(0.0123);
  console::play_tone(2500, 3);
  console::wait_seconds(1);
}

// What the speaker gives: each tone's square wave from its start, a tone after a silence starting
// on the first sample at or after its time, one that follows another where that one ends.
std::vector<std::int16_t> expected_samples(const std::vector<pc::PlayedTone>& played,
                                           std::int64_t end) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(end * 48000 / pc::kPitHz), 0);
  std::int64_t previous_end = -1;  // as played by the console
  std::int64_t sounding_end = -1;  // as the synthesiser plays it
  for (const pc::PlayedTone& tone : played) {
    std::int64_t start = sounding_end;
    if (tone.start_cycles != previous_end) {
      const std::int64_t first = (tone.start_cycles * 48000 + pc::kPitHz - 1) / pc::kPitHz;
      start = first * pc::kPitHz / 48000;
    }
    previous_end = tone.start_cycles + tone.length_cycles();
    sounding_end = start + tone.length_cycles();
    for (std::size_t s = 0; s < samples.size(); ++s) {
      const std::int64_t c = static_cast<std::int64_t>(s) * pc::kPitHz / 48000;
      if (c >= start && c < sounding_end) {
        const bool high = (c - start) % tone.divisor < tone.divisor / 2;
        samples[s] = high ? pc::ToneSynth::kLevel : -pc::ToneSynth::kLevel;
      }
    }
  }
  return samples;
}

TEST_F(HeadlessCapture, TheWavHoldsTheSynthesisersSamplesOfThePlayedTones) {
  // The raw speaker is the bare square wave, so every sample can be told from the tones alone;
  // the synthesiser's samples come out kDelaySamples later.
  host::HeadlessOptions options;
  options.wav = folder_ / "run.wav";
  options.speaker = pc::SpeakerModel::raw;
  ASSERT_EQ(run_headless("test", tones, options), 0);

  HeadlessHost host;
  host.start_seconds = 0;
  host.time_budget_cycles = pc::seconds_to_cycles(10);
  host.run(tones);
  ASSERT_EQ(host.played_tones().size(), 4u);
  const testing::Wav wav = testing::read_wav(options.wav);
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(wav.sample_rate, 48000);
  EXPECT_EQ(wav.channels, 1);
  const std::vector<std::int16_t> expected = expected_samples(host.played_tones(), host.now());
  ASSERT_EQ(wav.samples.size(), expected.size());
  constexpr auto kDelay = static_cast<std::size_t>(pc::ToneSynth::kDelaySamples);
  for (std::size_t i = 0; i + kDelay < expected.size(); ++i) {
    ASSERT_EQ(wav.samples[i + kDelay], expected[i]) << "sample " << i;
  }
}

// A click a second for six seconds.
void clicks() {
  for (int i = 0; i < 6; ++i) {
    console::play_tone(440, 1);
    console::wait_seconds(1);
  }
}

// A run that records its sound keeps none of it: each tone is handed over as it starts, and the
// samples reach the file in pieces while the program still runs.
TEST_F(HeadlessCapture, TheSoundIsHandedOnAsTheRunGoes) {
  HeadlessHost host;
  host.time_budget_cycles = pc::seconds_to_cycles(10);
  std::vector<pc::PlayedTone> handed;
  std::size_t largest_piece = 0;
  std::int64_t samples_during_run = 0;
  bool running = true;
  SoundStream sound(48000, pc::SpeakerModel::raw, [&](const std::int16_t*, std::size_t count) {
    largest_piece = std::max(largest_piece, count);
    samples_during_run += running ? static_cast<std::int64_t>(count) : 0;
  });
  host.on_tone = [&](const pc::PlayedTone& tone) {
    handed.push_back(tone);
    sound.add(tone);
  };
  host.run(clicks);
  running = false;
  sound.finish(host.now());
  EXPECT_TRUE(host.played_tones().empty());
  ASSERT_EQ(handed.size(), 6u);
  EXPECT_LE(largest_piece, 4096u);
  // Everything before the last tone's start was written while the program ran.
  EXPECT_GE(samples_during_run, handed.back().start_cycles * 48000 / pc::kPitHz - 1);
  EXPECT_GT(handed.back().start_cycles, pc::seconds_to_cycles(3));
  EXPECT_EQ(synthesise(handed, host.now(), 48000, pc::SpeakerModel::raw).size(),
            static_cast<std::size_t>(host.now() * 48000 / pc::kPitHz));
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Random numbers seeded from the clock, which starts where --start-time says.
void random_text_and_clicks() {
  console::seed_random(console::timer_seconds());
  for (int i = 0; i < 40; ++i) {
    console::locate(1 + static_cast<int>(console::random_number() * 25),
                    1 + static_cast<int>(console::random_number() * 80));
    console::print_text("#");
    console::play_tone(100 + static_cast<int>(console::random_number() * 2000), 0.2);
    console::wait_seconds(0.05);
  }
}

TEST_F(HeadlessCapture, TheSameArgumentsGiveTheSameBytes) {
  std::vector<std::string> runs;
  for (const char* start : {"first", "second", "other"}) {
    host::HeadlessOptions options;
    options.seconds = 3;
    options.start_seconds = std::string(start) == "other" ? 3 * 3600 : 0;
    options.gif = folder_ / (std::string(start) + ".gif");
    options.wav = folder_ / (std::string(start) + ".wav");
    options.png = folder_ / (std::string(start) + ".png");
    ASSERT_EQ(run_headless("test", random_text_and_clicks, options), 0);
    runs.push_back(bytes_of(options.gif) + bytes_of(options.wav) + bytes_of(options.png));
  }
  EXPECT_GT(runs[0].size(), 1000u);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);  // another start time seeds other numbers
}

}  // namespace
}  // namespace host::headless
