// The bytes the terminal gets for a moving picture in block cells: a program's display as the
// terminal host sends it (30 pictures a second, from the headless host), painted into the cells of
// an 80x25 terminal and written by the screen writer. Reports the bytes a picture and the
// writer's time for one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/moving_displays.h"
#include "hosts/terminal/block_cells.h"
#include "hosts/terminal/cells.h"
#include "hosts/terminal/screen_writer.h"
#include "pc/render.h"
#include "promo/promo.h"
#include "saverpick/savers.h"

namespace {

void BM_TerminalBytes(benchmark::State& state, void (*program)()) {
  const std::vector<pc::Display> displays = bench::displays_of(program, 4);
  // The cells of every picture, painted as the host paints them (only what changed).
  std::vector<std::vector<host::term::TermCell>> frames;
  pc::Picture picture;
  host::term::BlockPainter painter;
  std::vector<std::optional<host::term::CellPosition>> cursors;
  std::vector<host::term::TermCell> text;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const pc::Display& display = displays[i];
    if (display.mode == pc::DisplayMode::text_80x25) {
      // (the text's blink at the picture's refresh: 70 a second, a thirtieth of a second apart)
      host::term::text_cells(display, i * 70 / 30, text);
      frames.push_back(text);
      cursors.push_back(host::term::text_cursor(display));
    } else {
      pc::render_into(display, 0, picture);
      frames.push_back(painter.paint(picture, 80, 25, host::term::CellShape::quadrants));
      cursors.push_back(std::nullopt);
    }
  }
  // The bytes of one pass over the pictures, each after the one before.
  std::uint64_t bytes = 0;
  std::string out;
  {
    host::term::ScreenWriter writer(host::term::ColourDepth::direct);
    writer.place(80, 25, 0, 0);
    writer.frame(frames.front(), 80, 25, cursors.front(), out);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      out.clear();
      writer.frame(frames[i], 80, 25, cursors[i], out);
      bytes += out.size();
    }
  }
  host::term::ScreenWriter writer(host::term::ColourDepth::direct);
  writer.place(80, 25, 0, 0);
  writer.frame(frames.front(), 80, 25, cursors.front(), out);
  std::size_t next = 1;
  for (auto _ : state) {
    out.clear();
    writer.frame(frames[next], 80, 25, cursors[next], out);
    benchmark::DoNotOptimize(out.data());
    // (the round goes from the last picture back to the first: one larger change)
    next = next + 1 < frames.size() ? next + 1 : 0;
  }
  state.counters["bytes_per_picture"] =
      static_cast<double>(bytes) / static_cast<double>(frames.size() - 1);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_TerminalBytes, spokes, saverpick::spinning_spokes);
BENCHMARK_CAPTURE(BM_TerminalBytes, stars, saverpick::star_field);
BENCHMARK_CAPTURE(BM_TerminalBytes, comets, saverpick::bouncing_comets);
BENCHMARK_CAPTURE(BM_TerminalBytes, promo, promo::run_promo);

}  // namespace
