// Screenshots as shown: the choice as the command line gives it, the size it makes, and the
// picture scaled to it.
#include "hosts/common/shown_picture.h"

#include <gtest/gtest.h>

#include "hosts/common/scaler.h"

namespace host {
namespace {

pc::Picture native(int width, int height) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back(static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF);
    }
  }
  return p;
}

TEST(ShownPicture, ChoicesAreReadAsTheCommandLineGivesThem) {
  using Kind = ScreenshotSize::Kind;
  EXPECT_EQ(parse_screenshot_size("native"), ScreenshotSize{});
  EXPECT_EQ(parse_screenshot_size("shown"), (ScreenshotSize{Kind::shown, {}}));
  EXPECT_EQ(parse_screenshot_size("1024x768"), (ScreenshotSize{Kind::given, {1024, 768}}));
  for (const char* bad : {"", "Shown", "1024", "1024x", "x768", "8x8", "1024x768x2", "20000x100"}) {
    EXPECT_EQ(parse_screenshot_size(bad), std::nullopt) << bad;
  }
}

TEST(ShownPicture, SizeIsTheLargest4By3FrameOfTheWindowOrTheSizeGiven) {
  using Kind = ScreenshotSize::Kind;
  const pc::Picture p = native(640, 200);
  EXPECT_EQ(screenshot_size({}, p, {1000, 700}), (Size{640, 200}));
  EXPECT_EQ(screenshot_size({Kind::shown, {}}, p, {1000, 700}), (Size{933, 700}));
  EXPECT_EQ(screenshot_size({Kind::shown, {}}, p, {960, 720}), (Size{960, 720}));
  EXPECT_EQ(screenshot_size({Kind::given, {1920, 1080}}, p, {960, 720}), (Size{1440, 1080}));
  EXPECT_EQ(screenshot_size({Kind::given, {640, 640}}, p, {}), (Size{640, 480}));
  // Headless there is no window: shown keeps the native size.
  EXPECT_EQ(screenshot_size({Kind::shown, {}}, p, {}), (Size{640, 200}));
}

TEST(ShownPicture, PictureIsScaledAsTheSharpModeShowsIt) {
  const pc::Picture p = native(640, 200);
  const pc::Picture shown = scaled_picture(p, {800, 600});
  ASSERT_EQ(shown.width, 800);
  ASSERT_EQ(shown.height, 600);
  Scaler scaler;
  scaler.configure(ScaleMode::sharp, 640, 200, {0, 0, 800, 600});
  std::vector<std::uint32_t> window(800 * 600, 0xDEADBEEF);
  scaler.scale(p, {0, 0, 800, 600}, window.data(), 800);
  EXPECT_EQ(shown.pixels, window);
  // Each line of 640x200 is three rows of the picture saved.
  EXPECT_TRUE(std::equal(&shown.pixels[3 * 800], &shown.pixels[4 * 800], &shown.pixels[5 * 800]));
}

}  // namespace
}  // namespace host
