// Screenshots: names, the first free number, and the PNG read back pixel by pixel. The ways a
// capture fails to be written (as root too) are checked for every kind in capture_file_test.cpp.
#include "hosts/common/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/test_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Adds nothing to the fixture; it gives these tests a suite name of their own, and folder_ comes
// from the base.
class ScreenshotFolder : public ::testing::FolderTest {};

pc::Picture small_picture() {
  pc::Picture p;
  p.width = 3;
  p.height = 2;
  // Row by row from the top left, six values for 3x2. The colours all differ, so swapped channels
  // or rows would show up in the comparison.
  p.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x55FFFF, 0xFF5555, 0x000000};
  return p;
}

// Reads a PNG back as 0x00RRGGBB pixels.
pc::Picture read_png(const fs::path& path) {
  png_image image{};
  // libpng refuses the image unless the version is set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  pc::Picture p;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << image.message;
    return p;
  }
  // Set between the two read calls: libpng converts whatever the file holds to three bytes a
  // pixel, and PNG_IMAGE_SIZE follows from it, 3 * 2 * 3 = 18 bytes for the small picture.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which lets the loop below run straight
  // through the bytes.
  png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr);
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Bytes 55 FF FF become 0x55FFFF, with the top byte left zero as in small_picture().
    p.pixels.push_back((std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                       bytes[i + 2]);
  }
  return p;
}

TEST(CaptureName, NumbersHaveFourDigits) {
  EXPECT_EQ(capture_name("saverpick", 1, "png"), "saverpick-0001.png");
  EXPECT_EQ(capture_name("promofest", 42, "gif"), "promofest-0042.gif");
  EXPECT_EQ(capture_name("wirebox", 9999, "wav"), "wirebox-9999.wav");
}

TEST_F(ScreenshotFolder, SavesThePictureAtItsSizeUnderTheFirstFreeNumber) {
  // Number 2 is a gap between two taken ones, and wirebox-0002 must not count as taken for
  // colorpick.
  std::ofstream(folder_ / "colorpick-0001.png") << "taken";
  std::ofstream(folder_ / "colorpick-0003.png") << "taken";
  std::ofstream(folder_ / "wirebox-0002.png") << "another program's";

  const ScreenshotResult first = save_screenshot(folder_, "colorpick", small_picture());
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.path, folder_ / "colorpick-0002.png");
  // The first save filled the gap and 3 is taken, so the next free number is 4.
  const ScreenshotResult second = save_screenshot(folder_, "colorpick", small_picture());
  EXPECT_EQ(second.path, folder_ / "colorpick-0004.png");

  const pc::Picture back = read_png(first.path);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, small_picture().pixels);
  // the files that were there are untouched
  std::ifstream kept(folder_ / "colorpick-0001.png");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "taken");
}

TEST_F(ScreenshotFolder, AMissingFolderIsReported) {
  // The folder is not created on demand: the path stays empty and the error carries the system's
  // own words.
  const ScreenshotResult result = save_screenshot(folder_ / "gone", "saverpick", small_picture());
  EXPECT_TRUE(result.path.empty());
  EXPECT_NE(result.error.find("No such file"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace host
