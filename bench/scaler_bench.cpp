// The window's CPU scaler: one whole picture scaled into its box, in the sharp mode, at the sizes
// a window shows (enlarging, the usual case) and at sizes smaller than the picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/common/scaler.h"

namespace {

void BM_SharpScaling(benchmark::State& state) {
  const auto arg = [&state](int i) { return static_cast<int>(state.range(i)); };
  console::Picture picture;
  picture.width = arg(0);
  picture.height = arg(1);
  std::uint32_t seed = 1;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    seed = seed * 1103515245u + 12345u;
    picture.pixels.push_back((seed >> 8) & 0xFFFFFF);
  }
  const int width = arg(2);
  const int height = arg(3);
  const console::Rect box{0, 0, width, height};
  console::Scaler scaler;
  scaler.configure(console::ScaleMode::sharp, picture.width, picture.height, box);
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

}  // namespace
