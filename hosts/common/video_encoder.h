// The boundary between the hosts and the video module (video_codec.cpp and video_h264.cpp, which
// alone use the FFmpeg libraries and x264): an encoder behind an interface, made by one C
// function that the module exports, so that the module is loaded only when a video is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/common/capture_file.h"
#include "pc/render.h"

namespace host {

struct VideoSettings;

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual void add_picture(const pc::Picture& picture, std::int64_t cycles) = 0;
  virtual void add_samples(const std::int16_t* samples, std::size_t count) = 0;
  virtual CaptureResult finish(std::int64_t end_cycles) = 0;
  virtual const std::string& error() const = 0;
  virtual std::int64_t frames() const = 0;
};

}  // namespace host

// Takes the capture (moved from *file) and never returns null; a failure shows in error().
extern "C" host::VideoEncoder* fendrak_open_video_encoder(host::CaptureFile* file,
                                                          const host::VideoSettings* settings,
                                                          int sample_rate);
