// The viewer's redraw cycle on the headless host: turn, erase, 32 edges with markers, centre dot
// and the wait for the next key, one cycle per scripted "Z".
#include <benchmark/benchmark.h>

#include <cstddef>

#include "hosts/headless/headless_host.h"
#include "wirebox/wirebox.h"

namespace {

// A whole run: start-up, the first picture, then one redraw per key.
void run_cycles(benchmark::State& state) {
  const auto keys = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    host::headless::HeadlessHost host;
    // One key a tick: the keyboard buffer holds only 15 strokes at once.
    for (std::size_t i = 0; i < keys; ++i) {
      host.press(pc::char_key('Z'), static_cast<std::int64_t>(i) * pc::kCyclesPerTick);
    }
    benchmark::DoNotOptimize(host.run(wirebox::run_wirebox));
  }
  // Seconds per drawn picture, start-up included; the 0-key run shows what start-up costs alone.
  state.counters["per_picture"] = benchmark::Counter(
      static_cast<double>(keys + 1),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(run_cycles)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
