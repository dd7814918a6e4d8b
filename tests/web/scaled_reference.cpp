// The window's scaler applied to a whole picture, as a PPM image on standard output: what the web
// page's canvas must show of the native picture (read as a PPM image from standard input) where
// the module scales it, however many partial updates built the canvas.
//
//   scaled_reference <width> <height> <sharp|integer|nearest> < picture.ppm > canvas.ppm
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/render.h"

namespace {

int usage(const char* message) {
  std::fprintf(stderr,
               "scaled_reference: %s\nusage: scaled_reference <width> <height> "
               "<sharp|integer|nearest> < picture.ppm\n",
               message);
  return 2;
}

bool read_ppm(pc::Picture& picture) {
  int max = 0;
  if (std::scanf("P6 %d %d %d", &picture.width, &picture.height, &max) != 3 || max != 255 ||
      picture.width <= 0 || picture.height <= 0 || std::fgetc(stdin) == EOF) {
    return false;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (std::uint32_t& pixel : picture.pixels) {
    unsigned char rgb[3];
    if (std::fread(rgb, 1, 3, stdin) != 3) {
      return false;
    }
    pixel =
        static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return usage("three arguments");
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  const std::string_view name = argv[3];
  const host::ScaleMode mode = name == "integer"   ? host::ScaleMode::integer
                               : name == "nearest" ? host::ScaleMode::nearest
                                                   : host::ScaleMode::sharp;
  if (width <= 0 || height <= 0 || (mode == host::ScaleMode::sharp && name != "sharp")) {
    return usage("a size and a scaling mode");
  }
  pc::Picture picture;
  if (!read_ppm(picture)) {
    return usage("no PPM picture on standard input");
  }
  host::Scaler scaler;
  scaler.configure(mode, picture.width, picture.height,
                   host::picture_box(mode, picture.width, picture.height, width, height));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
  scaler.scale(picture, scaler.box(), out.data(), width);
  std::printf("P6\n%d %d\n255\n", width, height);
  for (const std::uint32_t rgb : out) {
    const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16),
                                    static_cast<unsigned char>(rgb >> 8),
                                    static_cast<unsigned char>(rgb)};
    std::fwrite(bytes, 1, 3, stdout);
  }
  return 0;
}
