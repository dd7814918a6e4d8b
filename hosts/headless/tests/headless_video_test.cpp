// Headless video recordings read back through the same libraries: each container's streams,
// size and length; the lossless clip's frames are the window's scaler's pictures and its samples
// the WAV's, byte for byte, the same bytes on every run; the lossy clips keep every click where
// the WAV has it; a file that cannot be written gives one line and leaves nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>

#include "console/console.h"
#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "hosts/common/video_frame.h"
#include "hosts/common/video_worker.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/picture_sampler.h"
#include "hosts/headless/tests/video_reader.h"
#include "testing/capture_readers.h"
#include "testing/test_folder.h"

namespace host::headless {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Text with a click now and then, then 640x480 graphics (60 Hz) drawn line by line, a line for
// each refresh at most, with clicks.
void text_then_graphics() {
  for (int i = 0; i < 8; ++i) {
    console::locate(1 + i, 1 + 3 * i);
    console::print_text("Zeile");
    if (i % 3 == 0) {
      console::play_tone(880, 0.5);
    }
    console::wait_seconds(0.05);
  }
  console::set_screen_mode(12);
  for (int i = 0; i < 30; ++i) {
    console::draw_line(0, 12 * i, 639, 479 - 12 * i, 1 + i % 15);
    if (i % 9 == 0) {
      console::play_tone(440, 0.3);
    }
    console::spend_reference_time(0.02);
  }
  console::wait_seconds(5);
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class HeadlessVideo : public ::testing::FolderTest {
 protected:
  host::HeadlessOptions clip(const std::string& name) const {
    host::HeadlessOptions options;
    options.seconds = 1.5;
    options.video = folder_ / name;
    options.video_width = kWidth;
    options.video_height = kHeight;
    return options;
  }

  // Runs the program with its video going into a pipe that a reader empties as it comes, and
  // returns the run's status and the bytes that came through the pipe.
  std::pair<int, std::string> run_into_pipe(const console::Program& program,
                                            host::HeadlessOptions options) const {
    const fs::path pipe = folder_ / "pipe";
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string bytes;
    std::thread reader([&] {
      std::ifstream in(pipe, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    });
    options.video = pipe;
    const int status = run_headless("test", program, options);
    reader.join();
    return {status, bytes};
  }
};

struct FormatCase {
  const char* file;
  const char* video_codec;
  const char* audio_codec;
  const char* pixel_format;
};

TEST_F(HeadlessVideo, EachContainerHasItsStreamsSizeAndLength) {
  const FormatCase cases[] = {{"a.mp4", "h264", "aac", "yuv420p"},
                              {"a.webm", "vp9", "opus", "yuv420p"},
                              {"a.mkv", "ffv1", "flac", "bgr0"}};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const host::HeadlessOptions options = clip(c.file);
    ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{c.file});
    const testing::VideoClip v = testing::read_video(options.video, false);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.video_codec, c.video_codec);
    EXPECT_EQ(v.audio_codec, c.audio_codec);
    EXPECT_EQ(v.pixel_format, c.pixel_format);
    EXPECT_EQ(v.width, kWidth);
    EXPECT_EQ(v.height, kHeight);
    EXPECT_EQ(v.sample_rate, 48000);
    EXPECT_EQ(v.channels, 1);
    EXPECT_NEAR(v.duration, options.seconds, 1.0 / 60);
    // Lossy codecs may pad the last audio frame (AAC's are 1024 samples).
    EXPECT_NEAR(static_cast<double>(v.samples.size()), options.seconds * 48000, 1024);
    // A frame for each change: the text's 8 and the graphics' 30 lines (a change may share its
    // refresh with the one before: the clear with the first line, a line with the next on a
    // refresh's edge), none after the drawing ends.
    ASSERT_GE(v.frames.size(), 8u + 28u);
    ASSERT_LE(v.frames.size(), 8u + 31u);
    for (std::size_t i = 1; i < v.frames.size(); ++i) {
      EXPECT_GT(v.frames[i].time, v.frames[i - 1].time) << i;
    }
    EXPECT_LT(v.frames.back().time, 0.055 * 8 + 30 * 0.02 + 0.05);
    fs::remove(options.video);
  }
}

// The pictures the headless host shows, each scaled whole by a scaler of its own into a black
// frame, as the window would show them at the clip's size.
struct Shown {
  std::vector<std::uint32_t> pixels;
  double time = 0;  // seconds
};

std::vector<Shown> scaled_pictures(double seconds) {
  HeadlessHost host;
  host.start_seconds = 0;
  host.time_budget_cycles = pc::seconds_to_cycles(seconds);
  std::vector<Shown> frames;
  PictureSampler sampler(
      host,
      [&](const pc::Picture& picture, const pc::Display&, std::int64_t at) {
        host::Scaler scaler;
        const host::Rect box = host::picture_box(host::ScaleMode::sharp, picture.width,
                                                 picture.height, kWidth, kHeight);
        scaler.configure(host::ScaleMode::sharp, picture.width, picture.height, box);
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth * kHeight), 0);
        scaler.scale(picture, box, frame.data(), kWidth);
        if (frames.empty() || frames.back().pixels != frame) {
          frames.push_back({std::move(frame), static_cast<double>(at) / pc::kPitHz});
        }
      },
      PictureSampler::refresh_of);
  host.run(text_then_graphics);
  sampler.finish(host.display(), host.now());
  return frames;
}

// The nice values of this process's threads other than the calling one, from /proc.
std::vector<int> other_threads_nice() {
  std::vector<int> found;
  const std::string self = std::to_string(::gettid());
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) {
      continue;
    }
    std::ifstream in(task.path() / "stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    // After the command's name in parentheses: state is field 3, nice field 19.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 19 && fields >> field; ++i) {
    }
    int nice = 0;
    if (fields >> nice) {
      found.push_back(nice);
    }
  }
  return found;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(HeadlessVideo, TheLosslessClipHoldsTheScaledPicturesAndTheWavsSamples) {
  host::HeadlessOptions options = clip("a.mkv");
  options.wav = folder_ / "a.wav";
  ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
  const testing::VideoClip v = testing::read_video(options.video, true);
  ASSERT_EQ(v.error, "");
  const std::vector<Shown> expected = scaled_pictures(options.seconds);
  // Every frame is one of the pictures, in their order, from when it was drawn (the container
  // counts milliseconds); pictures on one refresh merge into the last, so a picture may be left
  // out, but never the last one.
  std::size_t next = 0;
  for (std::size_t i = 0; i < v.frames.size(); ++i) {
    while (next < expected.size() && expected[next].pixels != v.frames[i].pixels) {
      ++next;
    }
    ASSERT_LT(next, expected.size()) << "frame " << i << " is no picture the host showed";
    if (i > 0) {
      EXPECT_NEAR(v.frames[i].time, expected[next].time, 0.001) << "frame " << i;
    }
    ++next;
  }
  EXPECT_EQ(v.frames.back().pixels, expected.back().pixels);
  EXPECT_GE(v.frames.size() + 2, expected.size());

  const testing::Wav wav = testing::read_wav(options.wav);
  ASSERT_EQ(wav.error, "");
  ASSERT_GT(wav.samples.size(), 48000u);
  EXPECT_EQ(v.samples, wav.samples);

  // The same arguments, the same bytes.
  const std::string first = bytes_of(options.video);
  ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
  EXPECT_EQ(bytes_of(options.video), first);
}

// A program whose question the host answers (saverpick --saver): the clip starts with what follows
// the answer, not with the question.
TEST_F(HeadlessVideo, AnAnsweredQuestionIsNotInTheClip) {
  host::HeadlessOptions options = clip("answered.mkv");
  options.answer = "2\r";
  const auto asks = [] {
    console::print_text("Welcher? ");
    console::spend_reference_time(0.1);  // the question stands a while before the answer is read
    console::input_number("");
    console::set_screen_mode(12);
    console::draw_line(0, 0, 639, 479, 14);
    console::wait_seconds(5);
  };
  ASSERT_EQ(run_headless("test", asks, options), 0);
  const testing::VideoClip v = testing::read_video(options.video, true);
  ASSERT_EQ(v.error, "");
  ASSERT_FALSE(v.frames.empty());
  // One picture for the whole clip: the line, never the question before it.
  for (const testing::VideoClip::Frame& frame : v.frames) {
    EXPECT_EQ(frame.pixels, v.frames.back().pixels) << "at " << frame.time << " s";
  }
}

// The window's way: pictures and samples handed to a thread that encodes behind. Pictures that
// come faster than it encodes merge, but every frame is still one of the pictures, the last one
// is there, and the device's 44.1 kHz becomes the video's 48 kHz.
TEST_F(HeadlessVideo, TheWorkerEncodesBehindTheHostAndKeepsEveryFrameWhole) {
  const fs::path path = folder_ / "a.mkv";
  host::VideoSettings settings;
  settings.format = host::VideoFormat::mkv;
  settings.width = kWidth;
  settings.height = kHeight;
  constexpr double kSeconds = 1.5;
  {
    host::VideoWorker worker(host::CaptureFile::at(path), settings, 44100);
    // The encoding thread gives way to the host's.
    const int own_nice = ::getpriority(PRIO_PROCESS, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto encoder_nicer = [&] {
      const std::vector<int> others = other_threads_nice();
      return std::count(others.begin(), others.end(),
                        std::min(own_nice + host::VideoWorker::kNicer, 19)) > 0;
    };
    while (!encoder_nicer() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    EXPECT_TRUE(encoder_nicer());
    HeadlessHost host;
    host.start_seconds = 0;
    host.time_budget_cycles = pc::seconds_to_cycles(kSeconds);
    PictureSampler sampler(
        host,
        [&](const pc::Picture& picture, const pc::Display&, std::int64_t at) {
          worker.add_picture(picture, at);
        },
        PictureSampler::refresh_of);
    host.run(text_then_graphics);
    sampler.finish(host.display(), host.now());
    const std::vector<std::int16_t> samples(44100 * 3 / 2, 1000);
    for (std::size_t at = 0; at < samples.size(); at += 441) {
      worker.add_samples(samples.data() + at, 441);
    }
    ASSERT_EQ(worker.finish(host.now()).error, "");
  }
  const testing::VideoClip v = testing::read_video(path, true);
  ASSERT_EQ(v.error, "");
  const std::vector<Shown> expected = scaled_pictures(kSeconds);
  std::size_t next = 0;
  for (std::size_t i = 0; i < v.frames.size(); ++i) {
    while (next < expected.size() && expected[next].pixels != v.frames[i].pixels) {
      ++next;
    }
    ASSERT_LT(next, expected.size()) << "frame " << i << " is no picture the host showed";
    ++next;
  }
  EXPECT_EQ(v.frames.back().pixels, expected.back().pixels);
  EXPECT_NEAR(static_cast<double>(v.samples.size()), kSeconds * 48000, 48);
}

// Pictures waiting for the worker travel as their changed pixels: those that merge while the
// encoder is busy (a large frame, pictures given at once) keep every change of each, so each
// frame is still one of the pictures, whole.
TEST_F(HeadlessVideo, PicturesMergedWhileTheWorkerIsBusyKeepEveryChange) {
  const fs::path path = folder_ / "a.mkv";
  host::VideoSettings settings;
  settings.format = host::VideoFormat::mkv;
  settings.width = 1280;
  settings.height = 960;
  pc::Picture picture;
  picture.width = 320;
  picture.height = 200;
  picture.pixels.assign(320 * 200, 0x000000);
  host::VideoFrame scaled(settings.width, settings.height, settings.scale);
  std::vector<pc::Picture> given;
  std::vector<std::vector<std::uint32_t>> expected;
  std::int64_t merged = 0;
  {
    host::VideoWorker worker(host::CaptureFile::at(path), settings, 0);
    for (int i = 0; i < 40; ++i) {
      // A patch of its own colour for each picture, marked, somewhere along a diagonal; every
      // fourth picture repaints the first patch.
      picture.changed.assign(200, pc::Picture::Span{});
      picture.changed_tiles.assign(
          static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down()), 0);
      const int x0 = i % 4 == 3 ? 0 : 7 * i;
      const int y0 = i % 4 == 3 ? 0 : 4 * i;
      for (int y = y0; y < y0 + 9; ++y) {
        for (int x = x0; x < x0 + 13; ++x) {
          picture.pixels[static_cast<std::size_t>(y * 320 + x)] =
              0x102030U * static_cast<std::uint32_t>(i + 1) & 0xFFFFFF;
        }
        picture.changed[static_cast<std::size_t>(y)] = {x0, x0 + 12};
      }
      for (int ty = y0 / 8; ty <= (y0 + 8) / 8; ++ty) {
        for (int tx = x0 / 8; tx <= (x0 + 12) / 8; ++tx) {
          picture.changed_tiles[static_cast<std::size_t>(ty * picture.tiles_across() + tx)] =
              pc::Picture::kWholeTile;
        }
      }
      worker.add_picture(picture, pc::seconds_to_cycles(0.1 * i));
      given.push_back(picture);
    }
    merged = worker.merged();
    ASSERT_EQ(worker.finish(pc::seconds_to_cycles(4)).error, "");
  }
  ASSERT_GT(merged, 0);
  for (const pc::Picture& each : given) {
    scaled.update(each);
    expected.push_back(scaled.rgb());
  }
  const testing::VideoClip v = testing::read_video(path, true);
  ASSERT_EQ(v.error, "");
  ASSERT_LT(v.frames.size(), expected.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < v.frames.size(); ++i) {
    while (next < expected.size() && expected[next] != v.frames[i].pixels) {
      ++next;
    }
    ASSERT_LT(next, expected.size()) << "frame " << i << " is no picture given";
    ++next;
  }
  EXPECT_EQ(v.frames.back().pixels, expected.back());
}

// The worst 16x16 block of a decoded frame against a picture: the mean difference of luma
// (limited-range BT.709, as the clip is tagged).
double worst_block(const std::vector<std::uint32_t>& luma, const std::vector<std::uint32_t>& rgb) {
  double worst = 0;
  for (int by = 0; by < kHeight; by += 16) {
    for (int bx = 0; bx < kWidth; bx += 16) {
      double sum = 0;
      for (int y = by; y < by + 16; ++y) {
        for (int x = bx; x < bx + 16; ++x) {
          const std::uint32_t p = rgb[static_cast<std::size_t>(y * kWidth + x)];
          const double expected = 16 + 219 *
                                           (0.2126 * ((p >> 16) & 0xFF) +
                                            0.7152 * ((p >> 8) & 0xFF) + 0.0722 * (p & 0xFF)) /
                                           255;
          sum += std::abs(static_cast<double>(luma[static_cast<std::size_t>(y * kWidth + x)]) -
                          expected);
        }
      }
      worst = std::max(worst, sum / 256);
    }
  }
  return worst;
}

// The encoder is told which parts of a frame changed and skips the rest: every frame of the MP4
// still shows its picture everywhere, the parts that changed and the parts that did not.
TEST_F(HeadlessVideo, EachMp4FrameShowsItsWholePicture) {
  const host::HeadlessOptions options = clip("a.mp4");
  ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
  const testing::VideoClip v = testing::read_video(options.video, true);
  ASSERT_EQ(v.error, "");
  const std::vector<Shown> expected = scaled_pictures(options.seconds);
  ASSERT_EQ(v.frames.size(), expected.size());
  for (std::size_t i = 0; i < v.frames.size(); ++i) {
    // Coding leaves at most 7 in this clip; a block left as it was shows the change it misses.
    EXPECT_LT(worst_block(v.frames[i].pixels, expected[i].pixels), 10.0) << "frame " << i;
  }
}

// A pipe cannot be gone back into: the MP4 comes in fragments, and plays as the file does.
TEST_F(HeadlessVideo, AnMp4IntoAPipeHoldsEveryFrame) {
  const auto [status, bytes] = run_into_pipe(text_then_graphics, clip("a.mp4"));
  ASSERT_EQ(status, 0);
  const fs::path file = folder_ / "a.mp4";
  std::ofstream(file, std::ios::binary) << bytes;
  const testing::VideoClip v = testing::read_video(file, false);
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.video_codec, "h264");
  EXPECT_EQ(v.audio_codec, "aac");
  ASSERT_GE(v.frames.size(), 8u + 28u);
  ASSERT_LE(v.frames.size(), 8u + 31u);
}

// Standard output onto a file the shell opened for writing only: the index cannot be read back to
// the front, so it goes at the end, and the file plays.
// Fragments of a pipe's MP4 wait in memory until they end: they end every two seconds or so,
// not only at keyframes, which come seconds apart.
TEST_F(HeadlessVideo, AnMp4IntoAPipeComesInFragmentsOfAFewSeconds) {
  host::HeadlessOptions options = clip("a.mp4");
  options.seconds = 7;
  const auto [status, bytes] = run_into_pipe(
      [] {
        for (int i = 0;; ++i) {
          console::locate(1 + i % 20, 1 + i % 70);
          console::print_text("*");
          console::wait_seconds(0.1);
        }
      },
      options);
  ASSERT_EQ(status, 0);
  std::size_t fragments = 0;
  for (std::size_t at = bytes.find("moof"); at != std::string::npos;
       at = bytes.find("moof", at + 4)) {
    ++fragments;
  }
  EXPECT_GE(fragments, 3u);
  EXPECT_LE(fragments, 5u);
  const fs::path file = folder_ / "a.mp4";
  std::ofstream(file, std::ios::binary) << bytes;
  const testing::VideoClip v = testing::read_video(file, false);
  ASSERT_EQ(v.error, "");
  EXPECT_NEAR(v.duration, 7, 0.1);
}

TEST_F(HeadlessVideo, AnMp4OntoStandardOutputRedirectedToAFilePlays) {
  const fs::path file = folder_ / "out.mp4";
  const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(target, 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(::dup2(target, STDOUT_FILENO), 0);
  ::close(target);
  host::HeadlessOptions options = clip("a.mp4");
  options.video = "-";
  const int status = run_headless("test", text_then_graphics, options);
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ASSERT_EQ(status, 0);
  const testing::VideoClip v = testing::read_video(file, false);
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.video_codec, "h264");
  ASSERT_GE(v.frames.size(), 8u + 28u);
}

// Where each click starts: the first sample of a run above a quarter of the loudest sample
// after at least 5 ms below it.
std::vector<std::size_t> onsets(const std::vector<std::int16_t>& samples) {
  int peak = 1;
  for (const std::int16_t s : samples) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  std::vector<std::size_t> found;
  std::size_t quiet = 240;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(static_cast<int>(samples[i])) * 4 > peak) {
      if (quiet >= 240) {
        found.push_back(i);
      }
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return found;
}

// Every click of the clip starts within a millisecond of the WAV's, and of the frame drawn with
// it.
TEST_F(HeadlessVideo, LossyClipsKeepEveryClickWithinAMillisecondOfTheWavsAndOfItsFrame) {
  for (const char* name : {"a.mp4", "a.webm"}) {
    SCOPED_TRACE(name);
    host::HeadlessOptions options = clip(name);
    options.wav = folder_ / "a.wav";
    ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
    const testing::VideoClip v = testing::read_video(options.video, false);
    const testing::Wav wav = testing::read_wav(options.wav);
    const std::vector<std::size_t> heard = onsets(v.samples);
    const std::vector<std::size_t> played = onsets(wav.samples);
    ASSERT_EQ(played.size(), 7u);
    ASSERT_EQ(heard.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(heard[i]), static_cast<double>(played[i]), 48) << i;
      const double click = v.audio_start + static_cast<double>(heard[i]) / 48000;
      double nearest = 1;
      for (const testing::VideoClip::Frame& frame : v.frames) {
        nearest = std::min(nearest, std::abs(frame.time - click));
      }
      EXPECT_LE(nearest, 0.001) << "click " << i << " at " << click;
    }
  }
}

// The MP4's sound decodes to the WAV's samples, its error 40 dB below them: the clicks stay clicks.
TEST_F(HeadlessVideo, TheMp4sSoundIsTheWavsWithinFortyDecibels) {
  host::HeadlessOptions options = clip("a.mp4");
  options.wav = folder_ / "a.wav";
  ASSERT_EQ(run_headless("test", text_then_graphics, options), 0);
  const testing::VideoClip v = testing::read_video(options.video, false);
  const testing::Wav wav = testing::read_wav(options.wav);
  ASSERT_GE(v.samples.size(), wav.samples.size());
  double signal = 0;
  double error = 0;
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    const double played = wav.samples[i];
    signal += played * played;
    error += (v.samples[i] - played) * (v.samples[i] - played);
  }
  ASSERT_GT(signal, 0);
  EXPECT_GT(10 * std::log10(signal / std::max(error, 1.0)), 40);
}

// A write past this size fails as on a full disk (EFBIG), while the limit is set.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(HeadlessVideo, AFileThatFillsTheDiskStopsWithOneLineAndIsRemoved) {
  const host::HeadlessOptions options = clip("a.mkv");
  ::testing::internal::CaptureStderr();
  {
    const FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(run_headless("test", text_then_graphics, options), 1);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("a.mkv: " + std::string(std::strerror(EFBIG))), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(HeadlessVideo, AVideoAndAWavOnOneFileAreRefused) {
  host::HeadlessOptions options = clip("a.mkv");
  options.wav = options.video;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_headless("test", text_then_graphics, options), 2);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("--wav and --video name the same file"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(HeadlessVideo, AFileThatCannotBeWrittenGivesOneLineAndLeavesNothing) {
  const struct {
    fs::path path;
    const char* says;
  } cases[] = {{folder_ / "missing" / "a.mp4", "a.mp4: No such file or directory"},
               {"/dev/full", "/dev/full: No space left on device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    host::HeadlessOptions options = clip("x.mkv");
    options.video = c.path;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_headless("test", text_then_graphics, options), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(folder_));
  }
}

}  // namespace
}  // namespace host::headless
