// The video frame's conversion to 4:2:0: converting a whole frame at once (where runs of one
// colour reuse the values of the block before) gives what converting it block by block gives.
#include "hosts/common/video_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace host {
namespace {

struct Planes {
  explicit Planes(int width, int height)
      : pitch(width),
        y(static_cast<std::size_t>(width * height), 0),
        u(static_cast<std::size_t>(width * height / 4), 0),
        v(static_cast<std::size_t>(width * height / 4), 0) {}
  int pitch;
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> u;
  std::vector<std::uint8_t> v;
};

void convert(const VideoFrame& frame, const std::vector<Rect>& areas, Planes& planes) {
  frame.to_yuv(areas, planes.y.data(), planes.pitch, planes.u.data(), planes.v.data(),
               planes.pitch / 2);
}

TEST(VideoFrame, RunsOfOneColourConvertAsEachBlockAlone) {
  // Wide runs of a few colours, broken by single pixels of others: blocks of one colour after a
  // block of that colour, after one of another, and after a mixed block that starts with it.
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  const std::uint32_t colours[] = {0x000000, 0xAA0000, 0x55FF55, 0xFFFFFF, 0x5555FF};
  std::mt19937 random(7);
  pc::Picture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t colour = colours[(x / 5 + y / 3) % 5];
      if (random() % 23 == 0) {
        colour = colours[random() % 5];
      }
      picture.pixels.push_back(colour);
    }
  }
  // One and a half times the picture's size: a pixel becomes one or two columns and rows, and
  // the sharp scaler blends some edges, so blocks of 2x2 are of one colour or mixed.
  VideoFrame frame(kWidth * 3 / 2, kHeight * 3 / 2, ScaleMode::sharp);
  ASSERT_TRUE(frame.update(picture));

  Planes whole(frame.width(), frame.height());
  convert(frame, {Rect{0, 0, frame.width(), frame.height()}}, whole);
  Planes blocks(frame.width(), frame.height());
  for (int y = 0; y < frame.height(); y += 2) {
    for (int x = 0; x < frame.width(); x += 2) {
      convert(frame, {Rect{x, y, 2, 2}}, blocks);
    }
  }
  EXPECT_EQ(whole.y, blocks.y);
  EXPECT_EQ(whole.u, blocks.u);
  EXPECT_EQ(whole.v, blocks.v);
}

}  // namespace
}  // namespace host
