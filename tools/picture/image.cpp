/*
 * Passes PNG reading and writing on to the host's own routines, and derives the monitor view,
 * square cuts and pixel counts from pictures in memory.
 */
#include "tools/picture/image.h"

#include <cstddef>

#include "hosts/common/picture_scale.h"
#include "hosts/common/screenshot.h"

namespace picture {

ReadResult read_png(const std::filesystem::path& path) { return host::read_png_file(path); }

std::string write_png(const std::filesystem::path& path, const pc::Picture& picture) {
  return host::save_png(host::CaptureFile::at(path), picture, host::PngCompression::best).error;
}

pc::Picture monitor_view(const pc::Picture& native) {
  // Only narrow pictures are doubled: 320 becomes 640, and the height then follows from the width
  // alone, 640 * 3 / 4 = 480.
  const int width = native.width < 640 ? native.width * 2 : native.width;
  return host::scale_exact_area(native, width, width * 3 / 4);
}

pc::Picture cut(const pc::Picture& picture, const Square& square) {
  pc::Picture result;
  result.width = square.size;
  result.height = square.size;
  result.pixels.reserve(static_cast<std::size_t>(square.size) * square.size);
  for (int y = square.y; y < square.y + square.size; ++y) {
    for (int x = square.x; x < square.x + square.size; ++x) {
      result.pixels.push_back(picture.at(x, y));
    }
  }
  return result;
}

long long differing_pixels(const pc::Picture& a, const pc::Picture& b) {
  // Both sides are compared, since equal pixel counts can come from different shapes, and the loop
  // below indexes b by a's size.
  if (a.width != b.width || a.height != b.height) {
    return -1;
  }
  long long count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    count += a.pixels[i] != b.pixels[i] ? 1 : 0;
  }
  return count;
}

}  // namespace picture
