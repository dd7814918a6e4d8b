// Video recordings with sound: the pictures scaled to a fixed frame size and the speaker's
// samples at 48 kHz, encoded and written into a container chosen by the file's extension:
//   .mp4   H.264 and AAC, 4:2:0, the index at the front (plays and uploads as it is)
//   .webm  VP9 and Opus
//   .mkv   FFV1 with the RGB pixels and FLAC: lossless, frames and samples decode to exactly
//          what was given
// Each frame starts when its picture was drawn, to the sample of the sound, so a click and the
// picture drawn with it start together; the VGA's refreshes bound the rate: of the pictures drawn
// within one refresh (70 a second in every mode but 640x480, 60 there) the last one is the frame.
// A frame lasts until the next change, so the clip has timestamps rather than one fixed frame
// rate. A failed write ends the recording at once and removes its temporary file. The encoders
// live in a module loaded with the first recording (video_encoder.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/capture_file.h"
#include "hosts/common/display_settings.h"
#include "pc/render.h"

namespace host {

enum class VideoFormat { mp4, webm, mkv };

// The format a file's extension names (.mp4, .webm, .mkv, in any case), or nothing.
std::optional<VideoFormat> video_format_for(const std::filesystem::path& path);
std::optional<VideoFormat> parse_video_format(std::string_view name);
std::string_view video_format_extension(VideoFormat format);

inline constexpr int kVideoSampleRate = 48000;
// The default frame size, and the range a side may take (even numbers only).
inline constexpr int kDefaultVideoWidth = 1440;
inline constexpr int kDefaultVideoHeight = 1080;
inline constexpr int kMinVideoSide = 32;
inline constexpr int kMaxVideoSide = 7680;

struct VideoSettings {
  VideoFormat format = VideoFormat::mp4;
  int width = kDefaultVideoWidth;
  int height = kDefaultVideoHeight;
  ScaleMode scale = ScaleMode::sharp;
  // Whether the encoders may use threads of their own (the window's recording, already off the
  // window's thread); a headless run encodes on one thread, the same way on every machine.
  bool threads = false;
};

// The refresh rate of the mode a picture of this size comes from.
constexpr int refresh_hz_for(int picture_width, int picture_height) {
  return picture_width == 640 && picture_height == 480 ? 60 : 70;
}

class VideoEncoder;

class VideoRecorder {
 public:
  // Opens the encoders and the container in the capture's file; a file that did not open, an
  // encoder that is missing or a module that does not load gives a recorder that has failed
  // already (finish reports why). Samples come at sample_rate, converted to 48 kHz if need be.
  VideoRecorder(CaptureFile file, const VideoSettings& settings,
                int sample_rate = kVideoSampleRate);
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // The picture shown from a time (cycles since the recording started, never earlier than the
  // picture before). Its change marks must cover every change since the picture given last.
  void add_picture(const pc::Picture& picture, std::int64_t cycles);
  // Appends the speaker's samples (48 kHz, mono).
  void add_samples(const std::int16_t* samples, std::size_t count);
  // Ends the recording at a time: the last frame lasts until then; flushes the encoders, writes
  // the container's index and gives the file its name. After a failure (or without a picture)
  // removes it and says why.
  CaptureResult finish(std::int64_t end_cycles);

  const std::filesystem::path& path() const { return path_; }
  bool failed() const { return !error().empty(); }
  // Why the recording failed, or empty.
  const std::string& error() const;
  // Frames encoded so far.
  std::int64_t frames() const;

 private:
  std::filesystem::path path_;
  std::unique_ptr<VideoEncoder> encoder_;
  std::string load_error_;  // when the module did not load
};

}  // namespace host
