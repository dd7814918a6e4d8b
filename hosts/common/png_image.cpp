#include "hosts/common/png_image.h"

#include <png.h>

namespace host {

std::optional<BgraImage> read_png(std::span<const std::uint8_t> file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;
  BgraImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, result.bytes.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

}  // namespace host
