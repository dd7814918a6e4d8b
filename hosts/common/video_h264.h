// The H.264 encoder of MP4 recordings, on the x264 library itself rather than through libavcodec,
// for the one thing libavcodec cannot pass on: which macroblocks did not change since the frame
// before. The frame knows that exactly (its change marks), and the encoder then skips those
// macroblocks without looking at them, where it would otherwise search every one of them on every
// frame: in these programs most of the screen stands still.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/geometry.h"

namespace host {

class H264Encoder {
 public:
  struct Packet {
    const std::uint8_t* data = nullptr;
    int size = 0;
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    bool key = false;
  };
  using Sink = std::function<void(const Packet&)>;

  // Opens an encoder of frames of this size, timestamps in 1/time_base seconds; false with the
  // reason in error().
  H264Encoder(int width, int height, int time_base, bool threads);
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  const std::string& error() const { return error_; }
  // The sequence's parameter sets as MP4 keeps them (a decoder configuration record); the
  // packets' units have their lengths in front.
  const std::vector<std::uint8_t>& headers() const { return headers_; }

  // Encodes a 4:2:0 picture shown from pts, of which only `changed` differs from the picture
  // encoded before (all of it for the first); gives the packets that come out to sink.
  void encode(const std::uint8_t* const planes[3], const int pitches[3], std::int64_t pts,
              const std::vector<Rect>& changed, const Sink& sink);
  // Gives the packets still held back.
  void flush(const Sink& sink);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
  std::vector<std::uint8_t> headers_;
};

}  // namespace host
