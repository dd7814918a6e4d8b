#include "tools/picture/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "hosts/common/picture_scale.h"
#include "hosts/common/screenshot.h"

namespace picture {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through a callback that must not return; a longjmp back into the caller
// is its documented way out.
void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

ReadResult read_png(const std::filesystem::path& path) {
  ReadResult result;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    result.error = path.string() + ": " + std::strerror(errno);
    return result;
  }
  std::string error;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  std::vector<png_byte> rows;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const auto width = png_get_image_width(png, info);
    const auto height = png_get_image_height(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    rows.resize(stride * height);
    std::vector<png_bytep> pointers(height);
    for (std::size_t y = 0; y < height; ++y) {
      pointers[y] = rows.data() + y * stride;
    }
    png_read_image(png, pointers.data());
    png_read_end(png, nullptr);
    pc::Picture& picture = result.picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const png_byte* rgb = rows.data() + i * 3;
      picture.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
  } else if (error.empty()) {
    error = "out of memory";
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!error.empty()) {
    result = ReadResult{};
    result.error = path.string() + ": " + error;
  }
  return result;
}

std::string write_png(const std::filesystem::path& path, const pc::Picture& picture) {
  return host::save_png(host::CaptureFile::at(path), picture, host::PngCompression::best).error;
}

pc::Picture monitor_view(const pc::Picture& native) {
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
