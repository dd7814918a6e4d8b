// PNG files on libpng: reading one held in memory, for pictures the build puts into a program (its
// window icon), or one on disk into a picture (the picture tool's input), and writing a picture,
// for every PNG the programs and the picture tool save.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/render.h"

namespace host {

// Pixels as bytes blue, green, red, alpha, row by row from the top.
struct BgraImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

// Nothing when the bytes are no PNG file libpng can read.
std::optional<BgraImage> read_png(std::span<const std::uint8_t> file);

struct PngFile {
  pc::Picture picture;
  std::string error;  // "<path>: <reason>", empty on success
};

// Reads any 8-bit or 16-bit PNG file; alpha is dropped and grey is widened to RGB.
PngFile read_png_file(const std::filesystem::path& path);

// How hard the compressor works: zlib's default, quick enough for a screenshot taken while a
// program runs, or its best, for pictures made once and kept (the documentation's, the icons).
enum class PngCompression : std::uint8_t { normal, best };

// Writes the picture as an 8-bit RGB PNG without time stamps or text into the stream. Returns
// the error (a failed write with its reason, a full disk say), empty on success.
std::string write_png(std::FILE* file, const pc::Picture& picture,
                      PngCompression compression = PngCompression::normal);

}  // namespace host
