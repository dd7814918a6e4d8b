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

// Converts the frame's whole picture at once and block by block (2x2), which must agree.
void expect_whole_as_blocks(const VideoFrame& frame) {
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
  expect_whole_as_blocks(frame);
}

TEST(VideoFrame, RepeatedRowsConvertAsEachBlockAlone) {
  std::mt19937 random(11);
  {
    // A picture of 32x20 pixels of any colour, each a few rows high in the frame (5.4 on
    // average, a blended row where two meet, as 640x200 shows at the default size): pairs of
    // rows like the pair above, pairs that differ from it in one pixel, and pairs across a
    // blended row.
    constexpr int kWidth = 32;
    constexpr int kHeight = 20;
    pc::Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool repeat = y % 4 == 3 && x != 7;
        picture.pixels.push_back(
            repeat ? picture.pixels[static_cast<std::size_t>((y - 1) * kWidth + x)]
                   : random() & 0xFFFFFF);
      }
    }
    VideoFrame frame(144, 108, ScaleMode::sharp);
    ASSERT_TRUE(frame.update(picture));
    expect_whole_as_blocks(frame);
  }
  {
    // At the picture's own size, rows from three patterns in an order where a pair of rows
    // matches the pair above in one row only, either one, and where it matches the row two
    // above but not the row just above.
    constexpr int kWidth = 32;
    constexpr int kHeight = 24;
    std::vector<std::uint32_t> patterns[3];
    for (auto& pattern : patterns) {
      for (int x = 0; x < kWidth; ++x) {
        pattern.push_back(random() & 0xFFFFFF);
      }
    }
    const int order[kHeight] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1,
                                2, 2, 2, 2, 0, 0, 1, 1, 1, 1, 0, 2};
    pc::Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    for (const int row : order) {
      picture.pixels.insert(picture.pixels.end(), patterns[row].begin(), patterns[row].end());
    }
    VideoFrame frame(kWidth, kHeight, ScaleMode::sharp);
    ASSERT_TRUE(frame.update(picture));
    expect_whole_as_blocks(frame);
  }
}

}  // namespace
}  // namespace host
