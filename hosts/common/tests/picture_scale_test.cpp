// Scaling a whole picture by exact area weights: every picture pixel's share is kept.
#include "hosts/common/picture_scale.h"

#include <gtest/gtest.h>

namespace host {
namespace {

pc::Picture filled(int width, int height, std::uint32_t rgb) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width * height), rgb);
  return p;
}

TEST(ScaleExactArea, AveragesTheCoveredArea) {
  // Two columns, black and white, into one: the mean grey.
  pc::Picture two = filled(2, 1, 0x000000);
  two.pixels[1] = 0xFFFFFF;
  EXPECT_EQ(scale_exact_area(two, 1, 1).pixels[0], 0x808080u);

  // 200 rows into 480: each output row of a one-row white stripe gets the share of the stripe it
  // covers, and the shares add up to the 2.4 rows the stripe becomes.
  pc::Picture stripe = filled(1, 200, 0x000000);
  stripe.pixels[7] = 0xFFFFFF;
  const pc::Picture tall = scale_exact_area(stripe, 1, 480);
  int total = 0;
  for (int y = 0; y < 480; ++y) {
    const int value = static_cast<int>(tall.at(0, y) & 0xFF);
    EXPECT_TRUE(value == 0 || (y >= 16 && y <= 19)) << "row " << y;
    total += value;
  }
  EXPECT_NEAR(total, 255 * 2.4, 2);
  EXPECT_EQ(tall.at(0, 17), 0xFFFFFFu);  // rows 17 and 18 lie wholly inside the stripe
  EXPECT_EQ(tall.at(0, 18), 0xFFFFFFu);

  // Each channel on its own, and a uniform picture stays uniform at any size.
  const pc::Picture colour = scale_exact_area(filled(7, 3, 0x12A4F0), 5, 11);
  for (std::uint32_t rgb : colour.pixels) {
    EXPECT_EQ(rgb, 0x12A4F0u);
  }
}

}  // namespace
}  // namespace host
