// Reading a PNG file from memory: what save_png writes comes back pixel for pixel, and bytes that
// are no PNG file give nothing.
#include "hosts/common/png_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "hosts/common/screenshot.h"
#include "hosts/common/tests/test_folder.h"

namespace host {
namespace {

using PngImage = testing::TestFolder;

TEST_F(PngImage, ReadsBackWhatWasSavedAsBlueGreenRedAlpha) {
  pc::Picture p;
  p.width = 3;
  p.height = 2;
  p.pixels = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  const std::filesystem::path path = folder_ / "p.png";
  ASSERT_EQ(save_png(CaptureFile::at(path), p).error, "");
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::optional<BgraImage> image = read_png(bytes);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(image->bytes.begin(), image->bytes.begin() + 8),
            (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 0xFF, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(image->bytes.size(), 3u * 2 * 4);

  EXPECT_EQ(read_png({}), std::nullopt);
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  EXPECT_EQ(read_png(cut), std::nullopt);
}

}  // namespace
}  // namespace host
