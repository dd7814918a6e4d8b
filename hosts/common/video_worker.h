// A video recording encoded on a thread of its own, for a host whose own thread must never wait
// for an encoder (the window): pictures and samples are handed over at once and encoded behind.
// The encoder takes them a few at a time, so that its own data is still in the processor's
// caches from one picture to the next. The hand-over holds a few pictures at most; a picture that
// finds them all waiting merges into the last one (the frame that would have followed it shows
// the newer picture), so a slow machine loses frames, never time, and memory stays bounded. The
// thread runs at a lower priority than the host's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/capture_file.h"
#include "hosts/common/video_recorder.h"
#include "pc/render.h"

namespace host {

class VideoWorker {
 public:
  // sample_rate: the rate of the samples given (the audio device's, 0 without one); other rates
  // than the video's 48 kHz are converted.
  VideoWorker(CaptureFile file, const VideoSettings& settings, int sample_rate);
  ~VideoWorker();
  VideoWorker(const VideoWorker&) = delete;
  VideoWorker& operator=(const VideoWorker&) = delete;

  // The picture shown from a time (cycles since the recording started); its change marks cover
  // the changes since the picture given last.
  void add_picture(const pc::Picture& picture, std::int64_t cycles);
  void add_samples(const std::int16_t* samples, std::size_t count);
  // Waits for the encoding to end at a time, and gives the file its name (see VideoRecorder).
  CaptureResult finish(std::int64_t end_cycles);

  const std::filesystem::path& path() const { return path_; }
  // Why the recording failed while it ran, once, or empty.
  std::string take_failure();
  // Pictures merged into a waiting one because the encoder was behind.
  std::int64_t merged() const;

  static constexpr std::size_t kMaxWaitingPictures = 8;
  // The encoder starts on what waits when this many pictures do, or this many samples (a quarter
  // of a second at 48 kHz), or kLongestWait after it last started, or when the recording
  // finishes.
  static constexpr std::size_t kBatch = 4;
  static constexpr std::size_t kSampleBatch = 12000;
  static constexpr std::chrono::milliseconds kLongestWait{250};
  // How much nicer the encoding thread is than the thread that made the worker.
  static constexpr int kNicer = 10;

 private:
  // A picture waiting: whole, or its changed pixels alone (the rest of its pixels stale).
  struct Timed {
    pc::Picture picture;
    bool whole = false;
    std::int64_t cycles = 0;
  };
  void run();

  std::filesystem::path path_;
  VideoSettings settings_;
  int sample_rate_;
  CaptureFile file_;  // until the thread takes it

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Timed> pictures_;
  std::vector<Timed> spare_;  // pictures done with, their storage reused
  std::vector<std::int16_t> samples_;
  bool finishing_ = false;
  std::int64_t end_cycles_ = 0;
  std::string failure_;
  bool failure_taken_ = false;
  std::int64_t merged_ = 0;
  int given_width_ = 0;  // of the picture given last
  int given_height_ = 0;
  std::optional<CaptureResult> result_;
  std::thread thread_;
};

}  // namespace host
