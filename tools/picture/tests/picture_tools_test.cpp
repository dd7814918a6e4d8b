// The picture tools: the 4:3 view's sizes, icons cut from it and thickened, the measures of an
// icon's legibility, PNG files read back as written, and key scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pc/key_codes.h"
#include "tools/picture/icon.h"
#include "tools/picture/image.h"

namespace picture {
namespace {

pc::Picture filled(int width, int height, std::uint32_t rgb) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width * height), rgb);
  return p;
}

TEST(MonitorView, GivesEveryModeTheShapeOfTheMonitor) {
  struct Case {
    int width, height, view_width, view_height;
  };
  for (const Case& c : {Case{720, 400, 720, 540}, Case{640, 200, 640, 480},
                        Case{640, 480, 640, 480}, Case{320, 200, 640, 480}}) {
    const pc::Picture view = monitor_view(filled(c.width, c.height, 0x55FF55));
    EXPECT_EQ(view.width, c.view_width) << c.width << "x" << c.height;
    EXPECT_EQ(view.height, c.view_height) << c.width << "x" << c.height;
  }
}

TEST(Thicken, WidensThinLinesInTheirOwnColour) {
  // A red line one pixel wide at x = 4 with a dim blue pixel beside it: the square around each
  // pixel takes its brightest pixel, so the red wins over the blue and the black.
  pc::Picture line = filled(9, 3, 0x000000);
  for (int y = 0; y < 3; ++y) {
    line.pixels[static_cast<std::size_t>(y * 9 + 4)] = 0xFF0000;
  }
  line.pixels[5] = 0x000040;
  EXPECT_EQ(thicken(line, 1).pixels, line.pixels);
  struct Case {
    int side, from, to;  // the columns the line covers afterwards
  };
  for (const Case& c : {Case{1, 4, 4}, Case{3, 3, 5}, Case{4, 2, 5}}) {
    const pc::Picture thick = thicken(line, c.side);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 9; ++x) {
        const std::uint32_t rgb = thick.at(x, y);
        if (x >= c.from && x <= c.to) {
          EXPECT_EQ(rgb, 0xFF0000u) << "side " << c.side << " at " << x << "," << y;
        } else {
          EXPECT_NE(rgb, 0xFF0000u) << "side " << c.side << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(IconMeasures, InkStandsOutFromTheBackgroundAndPicturesDiffer) {
  // A tenth of the pixels white on black stands out; dim grey does not, on black or on white.
  pc::Picture icon = filled(10, 10, 0x000000);
  for (int x = 0; x < 10; ++x) {
    icon.pixels[static_cast<std::size_t>(x)] = 0xFFFFFF;
  }
  EXPECT_EQ(ink_per_mille(icon), 100);
  for (int x = 0; x < 10; ++x) {
    icon.pixels[static_cast<std::size_t>(x)] = 0x303030;
  }
  EXPECT_EQ(ink_per_mille(icon), 0);
  EXPECT_EQ(ink_per_mille(filled(4, 4, 0xFFFFFF)), 0);

  EXPECT_EQ(mean_difference(filled(3, 3, 0x000000), filled(3, 3, 0xFFFFFF)), 255);
  EXPECT_EQ(mean_difference(filled(3, 3, 0x000000), filled(3, 3, 0xFF0000)), 85);  // one channel
  EXPECT_EQ(mean_difference(filled(3, 3, 0x123456), filled(3, 3, 0x123456)), 0);
  EXPECT_EQ(mean_difference(filled(3, 3, 0x000000), filled(3, 4, 0x000000)), -1);
}

TEST(PictureFiles, ReadBackAsWrittenAndCompared) {
  pc::Picture picture = filled(5, 3, 0x000000);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<std::uint32_t>(i * 0x0F1E2D);
  }
  const pc::Picture square = cut(picture, {1, 0, 3});
  ASSERT_EQ(square.width, 3);
  EXPECT_EQ(square.at(0, 0), picture.at(1, 0));
  EXPECT_EQ(square.at(2, 2), picture.at(3, 2));

  const auto path = std::filesystem::temp_directory_path() /
                    ("fendrak-picture-" + std::to_string(::getpid()) + ".png");
  ASSERT_EQ(write_png(path, picture), "");
  const ReadResult read = read_png(path);
  std::filesystem::remove(path);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(differing_pixels(read.picture, picture), 0);

  pc::Picture changed = picture;
  changed.pixels[4] ^= 1;
  EXPECT_EQ(differing_pixels(changed, picture), 1);
  EXPECT_EQ(differing_pixels(square, picture), -1);

  EXPECT_NE(read_png(path).error, "");
  EXPECT_NE(write_png("/nonexistent-folder/x.png", picture), "");
}

}  // namespace
}  // namespace picture
