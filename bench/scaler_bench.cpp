// The window's CPU scaler: one whole picture scaled into its box, in the sharp mode, at the sizes
// a window shows (enlarging, the usual case) and at sizes smaller than the picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"

namespace {

void BM_SharpScaling(benchmark::State& state) {
  const auto arg = [&state](int i) { return static_cast<int>(state.range(i)); };
  pc::Picture picture;
  picture.width = arg(0);
  picture.height = arg(1);
  std::uint32_t seed = 1;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    seed = seed * 1103515245u + 12345u;
    picture.pixels.push_back((seed >> 8) & 0xFFFFFF);
  }
  const int width = arg(2);
  const int height = arg(3);
  const host::Rect box{0, 0, width, height};
  host::Scaler scaler;
  scaler.configure(host::ScaleMode::sharp, picture.width, picture.height, box);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  for (auto _ : state) {
    scaler.scale(picture, box, out.data(), width);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

BENCHMARK(BM_SharpScaling)
    ->Args({720, 400, 960, 720})    // the text screen in the default window
    ->Args({640, 480, 1440, 1080})  // 640x480 in full HD
    ->Args({640, 200, 1920, 1440})  // 640x200 lines doubled and more
    ->Args({720, 400, 400, 300})    // a small window
    ->Args({640, 200, 320, 240})    // shrinking across, enlarging down
    ->Args({640, 480, 64, 48})
    ->Args({640, 480, 1, 1});

// What a window does each frame of a line-drawing saver: the output areas of the changed tiles
// along a few long lines scaled one by one, as the framebuffer canvas scales them.
void BM_ChangedTiles(benchmark::State& state) {
  const auto arg = [&state](int i) { return static_cast<int>(state.range(i)); };
  pc::Picture picture;
  picture.width = arg(0);
  picture.height = arg(1);
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0x55AA33);
  picture.changed_tiles.assign(
      static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down()), 0);
  // Ten lines from the picture's edges through its centre, at spread angles.
  for (int line = 0; line < 10; ++line) {
    const double angle = 0.3 + line * 0.29;
    for (int t = -400; t <= 400; ++t) {
      const int x = picture.width / 2 + static_cast<int>(t * std::cos(angle));
      const int y = picture.height / 2 + static_cast<int>(t * std::sin(angle));
      if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
        picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = 0xFFFFFF;
        picture.changed_tiles[static_cast<std::size_t>(
            y / pc::Picture::kTileSize * picture.tiles_across() + x / pc::Picture::kTileSize)] = 1;
      }
    }
  }
  const std::vector<host::Rect> areas = host::changed_tile_areas(picture);
  const int width = arg(2);
  const int height = arg(3);
  host::Scaler scaler;
  scaler.configure(host::ScaleMode::sharp, picture.width, picture.height, {0, 0, width, height});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  std::int64_t pixels = 0;
  for (const host::Rect& area : areas) {
    const host::Rect o = scaler.output_area(area);
    pixels += static_cast<std::int64_t>(o.width) * o.height;
  }
  for (auto _ : state) {
    for (const host::Rect& area : areas) {
      scaler.scale(picture, scaler.output_area(area), out.data(), width);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["areas"] = static_cast<double>(areas.size());
  state.SetItemsProcessed(state.iterations() * pixels);
}

BENCHMARK(BM_ChangedTiles)
    ->Args({640, 480, 960, 720})     // the savers in the default window
    ->Args({720, 400, 960, 720})     // the text screen in the default window
    ->Args({320, 200, 960, 720})     // the 256-colour mode in the default window
    ->Args({640, 480, 2880, 2160});  // the savers full screen at 3840x2160

}  // namespace
