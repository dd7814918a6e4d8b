// The window's own work for each picture of the animated states, without a display server: the
// program stepped by the frame loop at 60 or 70 pictures a second of virtual time, each picture
// rendered from the program's display, its changed areas scaled into a 960x720 image (the default
// window) as the window's CPU canvas does, and the areas to put joined for the server. Counts the
// pixels scaled and put, and the rects put, per picture. The cold variants write 16 MiB of other
// memory before each picture, as a window that sleeps between pictures on a busy machine finds its
// caches: the picture's memory and the window's image far from the core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/geometry.h"
#include "hosts/sdl/painter.h"
#include "saverpick/savers.h"

namespace {

void run_frames(benchmark::State& state, void (*saver)(), int width, int height,
                bool cold = false) {
  std::vector<std::uint8_t> other_memory(cold ? std::size_t{16} << 20 : 0);
  constexpr int kFrames = 300;
  double pictures = 0;
  double scaled = 0;
  double put = 0;
  double rects = 0;
  for (auto _ : state) {
    host::ProgramFiber program(
        [saver] {
          console::seed_random(1.0f);
          saver();
        },
        36000.0);
    std::vector<std::uint32_t> image(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
    host::sdl::Painter painter;
    const host::Rect box{0, 0, width, height};
    host::FrameLoop loop(program, [&](const pc::Picture& picture) {
      const bool full = painter.configure(host::ScaleMode::sharp, picture, box);
      host::sdl::Painter::Plan plan = painter.plan(picture, full, {});
      std::vector<host::Rect> painted = painter.paint(picture, plan, image.data(), width);
      for (const host::Rect& r : painted) {
        scaled += static_cast<double>(r.width) * r.height;
      }
      painted = host::join_nearby(std::move(painted), host::kPixelsPerServerRequest);
      for (const host::Rect& r : painted) {
        put += static_cast<double>(r.width) * r.height;
      }
      rects += static_cast<double>(painted.size());
      ++pictures;
      benchmark::DoNotOptimize(image.data());
    });
    // (the first second sets the saver up and shows a whole picture: not measured)
    std::int64_t now = 0;
    state.PauseTiming();
    for (; now < host::kNanosPerSecond; now += host::kNanosPerSecond / 70) {
      if (program.wants_audio()) {
        program.use_audio(nullptr);
      }
      loop.step(now);
    }
    pictures = scaled = put = rects = 0;
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame, now += host::kNanosPerSecond / 70) {
      if (cold) {
        state.PauseTiming();
        for (std::size_t i = 0; i < other_memory.size(); i += 64) {
          other_memory[i] = static_cast<std::uint8_t>(other_memory[i] + 1);
        }
        benchmark::DoNotOptimize(other_memory.data());
        state.ResumeTiming();
      }
      loop.step(now);
    }
  }
  state.counters["pictures"] = pictures;
  state.counters["scaled_px"] = scaled / pictures;
  state.counters["put_px"] = put / pictures;
  state.counters["put_rects"] = rects / pictures;
  state.counters["ns_per_picture"] = benchmark::Counter(
      pictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LinesAndOrbits(benchmark::State& state) {
  run_frames(state, saverpick::lines_and_orbits, 960, 720);
}
void BM_StarField(benchmark::State& state) { run_frames(state, saverpick::star_field, 960, 720); }
void BM_Spokes(benchmark::State& state) { run_frames(state, saverpick::spinning_spokes, 960, 720); }
void BM_Comets(benchmark::State& state) { run_frames(state, saverpick::bouncing_comets, 960, 720); }
void BM_SpokesFullScreen4K(benchmark::State& state) {
  run_frames(state, saverpick::spinning_spokes, 2880, 2160);
}
void BM_SpokesCold(benchmark::State& state) {
  run_frames(state, saverpick::spinning_spokes, 960, 720, true);
}
void BM_StarFieldCold(benchmark::State& state) {
  run_frames(state, saverpick::star_field, 960, 720, true);
}
void BM_CometsCold(benchmark::State& state) {
  run_frames(state, saverpick::bouncing_comets, 960, 720, true);
}
BENCHMARK(BM_SpokesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarFieldCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CometsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesAndOrbits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spokes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Comets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpokesFullScreen4K)->Unit(benchmark::kMillisecond);

}  // namespace
