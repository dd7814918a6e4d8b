/*
 * Thickens and measures pictures in integer arithmetic. Thickening runs one helper along the rows
 * and again, on that result, along the columns, while the ink measure compares each pixel's
 * luminance with the median one. Both use the same luminance scale, 0 to 255000, and the
 * difference measure works on the raw colour channels instead.
 */
#include "tools/picture/icon.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace picture {
namespace {

// Luminance times 1000 (ITU-R BT.601 weights), in integers.
int luminance(std::uint32_t rgb) {
  const int red = static_cast<int>((rgb >> 16) & 0xFF);
  const int green = static_cast<int>((rgb >> 8) & 0xFF);
  const int blue = static_cast<int>(rgb & 0xFF);
  return 299 * red + 587 * green + 114 * blue;
}

// One pass of thicken along rows (step 1) or columns (step width): each pixel takes the brightest
// of the pixels from `before` ahead of it to `after` behind it on its line.
pc::Picture brightest_along(const pc::Picture& source, bool rows, int before, int after) {
  // The copy supplies the size; reading only from source keeps pixels already brightened in this
  // pass from spreading further along the line.
  pc::Picture result = source;
  const int length = rows ? source.width : source.height;
  const int lines = rows ? source.height : source.width;
  for (int line = 0; line < lines; ++line) {
    for (int i = 0; i < length; ++i) {
      const int from = std::max(0, i - before);
      const int to = std::min(length - 1, i + after);
      std::uint32_t best = 0;
      // Starting below zero lets black, with luminance 0, be chosen. On equal luminance the first
      // pixel met stays.
      int best_luminance = -1;
      for (int k = from; k <= to; ++k) {
        const std::uint32_t rgb = rows ? source.at(k, line) : source.at(line, k);
        const int value = luminance(rgb);
        if (value > best_luminance) {
          best = rgb;
          best_luminance = value;
        }
      }
      const int x = rows ? i : line;
      const int y = rows ? line : i;
      result.pixels[static_cast<std::size_t>(y * source.width + x)] = best;
    }
  }
  return result;
}

}  // namespace

pc::Picture thicken(const pc::Picture& source, int side) {
  if (side <= 1) {
    return source;
  }
  // The brightest of a square is the brightest of the brightest of its rows: two passes.
  const int before = (side - 1) / 2;
  // An even side reaches one pixel further on this end: side 4 gives 1 before and 2 after, so a
  // line at column 4 comes to cover columns 2 to 5.
  const int after = side / 2;
  return brightest_along(brightest_along(source, true, before, after), false, before, after);
}

int ink_per_mille(const pc::Picture& picture) {
  if (picture.pixels.empty()) {
    return 0;
  }
  std::vector<int> values;
  values.reserve(picture.pixels.size());
  for (const std::uint32_t rgb : picture.pixels) {
    values.push_back(luminance(rgb));
  }
  std::vector<int> sorted = values;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const int median = sorted[sorted.size() / 2];
  // 64000 is a luminance of 64 on the scale of thousands: against black, grey 0x303030 gives 48000
  // and does not count, while white gives 255000 and does.
  const auto ink = std::count_if(values.begin(), values.end(),
                                 [median](int value) { return std::abs(value - median) >= 64000; });
  return static_cast<int>(ink * 1000 / static_cast<std::ptrdiff_t>(values.size()));
}

int mean_difference(const pc::Picture& a, const pc::Picture& b) {
  if (a.width != b.width || a.height != b.height) {
    return -1;
  }
  if (a.pixels.empty()) {
    return 0;
  }
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int one = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
      const int other = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
      sum += std::abs(one - other);
    }
  }
  // Each pixel adds three channel differences, so black against pure red gives 255 / 3 = 85; the
  // fraction is dropped.
  return static_cast<int>(sum / (static_cast<std::int64_t>(a.pixels.size()) * 3));
}

}  // namespace picture
