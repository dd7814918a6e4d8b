// How the MP4's frames are coded, read back from the file: keyframes by the clip's time and at a
// new mode rather than by a count of frames, and a picture shown a few frames before referred to
// rather than coded anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "hosts/common/capture_file.h"
#include "hosts/common/video_recorder.h"
#include "hosts/headless/tests/video_reader.h"
#include "pc/render.h"
#include "pc/timing.h"
#include "testing/test_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

pc::Picture blank(int width, int height) {
  pc::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width * height), 0x000000);
  picture.changed.assign(static_cast<std::size_t>(height), pc::Picture::Span{});
  picture.changed_tiles.assign(
      static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down()), 0);
  return picture;
}

// Clears the picture's marks, then fills a square of it with noise from seed, marked changed.
void paint_noise(pc::Picture& picture, int x0, int y0, int side, unsigned seed) {
  std::fill(picture.changed.begin(), picture.changed.end(), pc::Picture::Span{});
  std::fill(picture.changed_tiles.begin(), picture.changed_tiles.end(), 0);
  std::mt19937 random(seed);
  for (int y = y0; y < y0 + side; ++y) {
    for (int x = x0; x < x0 + side; ++x) {
      picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = random() & 0xFFFFFF;
    }
    picture.changed[static_cast<std::size_t>(y)] = {x0, x0 + side - 1};
  }
  const int t = pc::Picture::kTileSize;
  for (int ty = y0 / t; ty <= (y0 + side - 1) / t; ++ty) {
    for (int tx = x0 / t; tx <= (x0 + side - 1) / t; ++tx) {
      picture.changed_tiles[static_cast<std::size_t>(ty * picture.tiles_across() + tx)] = 1;
    }
  }
}

class Mp4Frames : public ::testing::FolderTest {
 protected:
  // A recorder of a small MP4 in the test's folder.
  VideoRecorder recorder() const {
    VideoSettings settings;
    settings.width = 320;
    settings.height = 240;
    return VideoRecorder(CaptureFile::at(path()), settings);
  }
  fs::path path() const { return folder_ / "a.mp4"; }
};

TEST_F(Mp4Frames, KeyframesComeEveryTwentySecondsOfTheClipAndWithANewMode) {
  {
    VideoRecorder video = recorder();
    // A small change every half second for 45 seconds: 90 frames, then a mode of another size.
    pc::Picture picture = blank(320, 200);
    for (int i = 0; i < 90; ++i) {
      paint_noise(picture, 8 * (i % 30), 16, 8, static_cast<unsigned>(i));
      video.add_picture(picture, pc::seconds_to_cycles(0.5 * i));
    }
    pc::Picture other = blank(640, 480);
    video.add_picture(other, pc::seconds_to_cycles(45));
    paint_noise(other, 100, 100, 16, 1);
    video.add_picture(other, pc::seconds_to_cycles(46));
    paint_noise(other, 200, 100, 16, 2);
    video.add_picture(other, pc::seconds_to_cycles(47));
    ASSERT_EQ(video.finish(pc::seconds_to_cycles(48)).error, "");
  }
  const testing::VideoClip clip = testing::read_video(path(), false);
  ASSERT_EQ(clip.error, "");
  ASSERT_EQ(clip.video_packets.size(), 93U);
  std::vector<double> keys;
  for (const testing::VideoClip::Packet& packet : clip.video_packets) {
    if (packet.key) {
      keys.push_back(std::round(packet.time * 100) / 100);
    }
  }
  EXPECT_EQ(keys, (std::vector<double>{0, 20, 40, 45}));
}

TEST_F(Mp4Frames, APictureShownFiveFramesBeforeIsReferredTo) {
  {
    VideoRecorder video = recorder();
    // Noise that steps through a cycle of five pictures, three times round.
    pc::Picture picture = blank(320, 200);
    for (int i = 0; i < 15; ++i) {
      paint_noise(picture, 96, 64, 64, static_cast<unsigned>(i % 5));
      video.add_picture(picture, pc::seconds_to_cycles(0.1 * i));
    }
    ASSERT_EQ(video.finish(pc::seconds_to_cycles(1.5)).error, "");
  }
  const testing::VideoClip clip = testing::read_video(path(), false);
  ASSERT_EQ(clip.error, "");
  ASSERT_EQ(clip.video_packets.size(), 15U);
  // The first round codes each picture anew (the noise fills its blocks); from then on each
  // frame is the one five before it.
  int first_round = clip.video_packets[1].size;
  for (int i = 2; i < 5; ++i) {
    first_round = std::min(first_round, clip.video_packets[static_cast<std::size_t>(i)].size);
  }
  for (std::size_t i = 5; i < clip.video_packets.size(); ++i) {
    EXPECT_LT(clip.video_packets[i].size * 20, first_round) << "frame " << i;
  }
}

}  // namespace
}  // namespace host
