// Reading a video recording back through libavformat and libavcodec: its streams, every decoded
// frame with its time (RGB pixels for a lossless clip), and the decoded audio samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing {

struct VideoClip {
  std::string error;  // empty when the file was read
  std::string video_codec;
  std::string audio_codec;
  std::string pixel_format;  // of the decoded frames
  int width = 0;
  int height = 0;
  int sample_rate = 0;
  int channels = 0;
  double duration = 0;  // seconds, the container's
  struct Frame {
    double time = 0;                    // seconds
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB for RGB clips; luma bytes packed otherwise
  };
  std::vector<Frame> frames;
  struct Packet {
    double time = 0;  // seconds, from the clip's start
    int size = 0;     // bytes
    bool key = false;
  };
  std::vector<Packet> video_packets;  // as stored, in decoding order
  std::vector<std::int16_t> samples;  // mono, as decoded (floats scaled to 16 bits)
  double audio_start = 0;             // when the first sample plays, seconds as the frames' times
};

// keep_pixels: whether each frame's pixels are kept (small clips only).
VideoClip read_video(const std::filesystem::path& path, bool keep_pixels);

}  // namespace testing
