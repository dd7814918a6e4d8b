/*
 * Resamples a picture in two passes, first along rows and then down columns, keeping undivided
 * integer sums in between. Each output row reuses the summed rows instead of going back to the
 * source pixels. Division happens once per channel at the end, so no rounding error builds up.
 */
#include "hosts/common/picture_scale.h"

#include <cstdint>
#include <vector>

#include "hosts/common/scaler.h"

namespace host {

pc::Picture scale_exact_area(const pc::Picture& picture, int width, int height) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const ScaleAxis across = exact_area_axis(picture.width, width);
  const ScaleAxis down = exact_area_axis(picture.height, height);
  // Every picture row summed across once, three channels to an output column.
  const std::size_t row_sums = u(width) * 3;
  std::vector<std::uint32_t> sums(u(picture.height) * row_sums);
  for (int r = 0; r < picture.height; ++r) {
    sum_row_across(&picture.pixels[u(r) * u(picture.width)], across, 0, width,
                   &sums[u(r) * row_sums]);
  }
  // The weights of both axes multiply, so this is the divisor that brings a sum back to 0-255.
  const std::uint64_t total = static_cast<std::uint64_t>(across.weight_sum) * down.weight_sum;
  pc::Picture result;
  result.width = width;
  result.height = height;
  result.pixels.resize(u(width) * u(height));
  std::vector<std::uint64_t> totals(row_sums);
  for (int y = 0; y < height; ++y) {
    std::fill(totals.begin(), totals.end(), 0);
    const std::uint16_t* weight = down.weights.data() + down.offset[u(y)];
    for (int k = 0; k < down.count[u(y)]; ++k) {
      const std::uint32_t* row = &sums[u(down.first[u(y)] + k) * row_sums];
      for (std::size_t i = 0; i < row_sums; ++i) {
        totals[i] += std::uint64_t{weight[k]} * row[i];
      }
    }
    for (int x = 0; x < width; ++x) {
      std::uint32_t rgb = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        // Half the divisor rounds to nearest: with total 9, a sum of 14 gives (14 + 4) / 9 = 2.
        rgb = (rgb << 8) | static_cast<std::uint32_t>((totals[u(x) * 3 + c] + total / 2) / total);
      }
      result.pixels[u(y) * u(width) + u(x)] = rgb;
    }
  }
  return result;
}

}  // namespace host
