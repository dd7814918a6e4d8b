/*
 * Moves pictures between PNG data and memory through libpng, in two styles. read_png uses the
 * simplified API, which reports failure by return value. read_png_file and write_png drive the
 * full API, where an error stores its text and jumps back to the function's setjmp. Both then
 * reach one cleanup place and hand the text to the caller, an empty one meaning success.
 */
#include "hosts/common/png_image.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace host {
namespace {

// libpng reports errors through a callback that must not return; a longjmp back into the reader
// or the writer is its documented way out.
void on_png_error(png_structp png, png_const_charp message) {
  // The pointer is the error string given when the struct was created; the text is copied now
  // because the jump leaves the caller's message behind.
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes through the stream and reports a failed write with its reason, which libpng's own
// writer leaves out.
void write_to_stream(png_structp png, png_bytep bytes, png_size_t size) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  // A short count means the write failed; png_error does not return, so libpng never goes on after
  // lost bytes.
  if (std::fwrite(bytes, 1, size, file) != size) {
    png_error(png, std::strerror(errno));
  }
}

void flush_stream(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }

}  // namespace

std::optional<BgraImage> read_png(std::span<const std::uint8_t> file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    return std::nullopt;
  }
  // The format has to be chosen before PNG_IMAGE_SIZE, which counts four bytes a pixel for it: 32
  // by 32 needs 4096.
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

PngFile read_png_file(const std::filesystem::path& path) {
  PngFile result;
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
  // setjmp gives 0 on the first pass and 1 after an error, which then lands in the else branch
  // with its text already set.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    png_read_info(png, info);
    // These requests bring every colour type and depth to three 8-bit channels, which the packing
    // loop with its i * 3 relies on. They must come before png_read_update_info, which makes the
    // row size below that of the converted rows: 100 pixels give 300 bytes.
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
    // Starts afresh, so a failure midway returns no half-filled picture.
    result = PngFile{};
    result.error = path.string() + ": " + error;
  }
  return result;
}

std::string write_png(std::FILE* file, const pc::Picture& picture, PngCompression compression) {
  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, nullptr);
  if (png == nullptr) {
    return "out of memory";
  }
  png_infop info = png_create_info_struct(png);
  // Rows are converted one by one, so the buffer lives outside the setjmp region.
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, file, write_to_stream, flush_stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (compression == PngCompression::best) {
      png_set_compression_level(png, 9);
    }
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t rgb = picture.at(x, y);
        // The casts keep the low 8 bits: 0x123456 is written as 0x12, 0x34, 0x56.
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(rgb >> 16);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(rgb);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else if (info == nullptr) {
    error = "out of memory";
  }
  // Runs on success and failure alike and takes a null info; the stream stays open for the caller
  // to close.
  png_destroy_write_struct(&png, &info);
  return error;
}

}  // namespace host
