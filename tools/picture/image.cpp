#include "tools/picture/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// The weights with which the source cells cover each output cell along one axis, in units of
// 1/out of a source cell: output cell j covers [j * in, (j + 1) * in) in units where source cell
// i covers [i * out, (i + 1) * out). Every output cell's weights add up to in.
struct Cover {
  int first = 0;             // the first source cell touched
  std::vector<int> weights;  // from first on
};

std::vector<Cover> covers(int in, int out) {
  std::vector<Cover> result(static_cast<std::size_t>(out));
  for (int j = 0; j < out; ++j) {
    const long long begin = static_cast<long long>(j) * in;
    const long long end = begin + in;
    Cover& cover = result[static_cast<std::size_t>(j)];
    cover.first = static_cast<int>(begin / out);
    for (long long i = cover.first; i * out < end; ++i) {
      const long long from = std::max(begin, i * out);
      const long long to = std::min(end, (i + 1) * out);
      cover.weights.push_back(static_cast<int>(to - from));
    }
  }
  return result;
}

std::uint32_t channel_shift(int channel) { return static_cast<std::uint32_t>(16 - 8 * channel); }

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

pc::Picture scale_area(const pc::Picture& source, int width, int height) {
  const std::vector<Cover> across = covers(source.width, width);
  const std::vector<Cover> down = covers(source.height, height);
  // Sums stay exact: the vertical pass leaves each value times source.height, the horizontal one
  // times source.width on top, and only the final division rounds.
  const std::size_t columns = static_cast<std::size_t>(source.width);
  std::vector<std::int64_t> tall(columns * static_cast<std::size_t>(height) * 3);
  for (int j = 0; j < height; ++j) {
    const Cover& cover = down[static_cast<std::size_t>(j)];
    for (int x = 0; x < source.width; ++x) {
      for (std::size_t k = 0; k < cover.weights.size(); ++k) {
        const std::uint32_t rgb = source.at(x, cover.first + static_cast<int>(k));
        for (int c = 0; c < 3; ++c) {
          tall[(static_cast<std::size_t>(j) * columns + static_cast<std::size_t>(x)) * 3 +
               static_cast<std::size_t>(c)] +=
              ((rgb >> channel_shift(c)) & 0xFF) * cover.weights[k];
        }
      }
    }
  }
  pc::Picture result;
  result.width = width;
  result.height = height;
  result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const std::int64_t divisor = std::int64_t{source.width} * source.height;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const Cover& cover = across[static_cast<std::size_t>(i)];
      std::uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (std::size_t k = 0; k < cover.weights.size(); ++k) {
          const auto x = static_cast<std::size_t>(cover.first) + k;
          sum +=
              tall[(static_cast<std::size_t>(j) * columns + x) * 3 + static_cast<std::size_t>(c)] *
              cover.weights[k];
        }
        const auto value = static_cast<std::uint32_t>((sum + divisor / 2) / divisor);
        rgb |= value << channel_shift(c);
      }
      result.pixels[static_cast<std::size_t>(j * width + i)] = rgb;
    }
  }
  return result;
}

pc::Picture monitor_view(const pc::Picture& native) {
  const int width = native.width < 640 ? native.width * 2 : native.width;
  return scale_area(native, width, width * 3 / 4);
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
