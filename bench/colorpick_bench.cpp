// How long colorpick takes from a key stroke to the redrawn picture, on the headless host: the
// program's redraw (markers, one band of 7680 pixels, a palette read, four text writes) plus the
// rendering of the 320x200 picture that a host shows.
#include <benchmark/benchmark.h>

#include "colorpick/colorpick.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"

namespace {

using pc::kCyclesPerTick;

// Runs colorpick with the given number of Right-arrow strokes, one per clock tick, rendering the
// picture every time the program is about to wait, and ends it with Esc.
int run_with_keys(int keys, pc::Picture& picture, bool render) {
  host::headless::HeadlessHost host;
  for (int i = 1; i <= keys; ++i) {
    host.press(pc::extended_key(pc::scan::kRight), i * pc::kCyclesPerTick);
  }
  host.press(pc::char_key(27), (keys + 1) * pc::kCyclesPerTick);
  host.time_budget_cycles = (keys + 2) * pc::kCyclesPerTick;
  if (render) {
    host.on_wait = [&picture](const pc::Display& d, std::int64_t) {
      pc::render_into(d, 0, picture);
    };
  }
  const console::RunResult result = host.run(colorpick::run_colorpick);
  if (!result.ended) {
    std::abort();  // the keys did not reach the program
  }
  return host.forced_presents();
}

// Start-up alone: mode switch, spectrum, title, first redraw, Esc.
void BM_StartAndEsc(benchmark::State& state) {
  pc::Picture picture;
  for (auto _ : state) {
    run_with_keys(0, picture, state.range(0) != 0);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_StartAndEsc)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// 256 key strokes per run; the per-key figure is (time per run - start-up) / 256.
void BM_KeyToPicture(benchmark::State& state) {
  const bool render = state.range(0) != 0;
  constexpr int kKeys = 256;
  pc::Picture picture;
  int presents = 0;
  for (auto _ : state) {
    presents = run_with_keys(kKeys, picture, render);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["presents_per_run"] = presents;
  state.SetLabel(render ? "redraw + render" : "redraw only");
}
BENCHMARK(BM_KeyToPicture)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
