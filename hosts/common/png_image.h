// Reading a PNG file held in memory, for pictures the build puts into a program (its window icon).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host {

// Pixels as bytes blue, green, red, alpha, row by row from the top.
struct BgraImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
};

// Nothing when the bytes are no PNG file libpng can read.
std::optional<BgraImage> read_png(std::span<const std::uint8_t> file);

}  // namespace host
