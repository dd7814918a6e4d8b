// The terminal's block cells of a graphics picture as it moves: a saver's display as the terminal
// gets it (30 pictures a second, from the headless host), each rendered into the one kept picture
// and painted into the cells of an 80x25 terminal, as the terminal host does for each picture it
// sends: both work only on what changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/moving_displays.h"
#include "hosts/terminal/block_cells.h"
#include "pc/render.h"
#include "promo/promo.h"
#include "saverpick/savers.h"

namespace {

void BM_BlockCells(benchmark::State& state, saverpick::Saver saver, host::term::CellShape shape) {
  std::vector<pc::Display> displays = bench::displays_of(saver, 2);
  pc::Picture picture;
  pc::render_into(displays.front(), 0, picture);
  host::term::BlockPainter painter;
  painter.paint(picture, 80, 25, shape);
  std::size_t next = 1;
  for (auto _ : state) {
    pc::Display& display = displays[next];
    std::vector<std::uint8_t>& written =
        display.mode == pc::DisplayMode::vga_320x200 ? display.vga_written : display.pixels_written;
    pc::render_into(display, 0, picture, &written);
    benchmark::DoNotOptimize(painter.paint(picture, 80, 25, shape).data());
    // (round again from the second display: its marks then miss a few changes, which costs the
    // same)
    next = next + 1 < displays.size() ? next + 1 : 1;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_BlockCells, spokes_quadrants, saverpick::spinning_spokes,
                  host::term::CellShape::quadrants);
BENCHMARK_CAPTURE(BM_BlockCells, stars_quadrants, saverpick::star_field,
                  host::term::CellShape::quadrants);
BENCHMARK_CAPTURE(BM_BlockCells, comets_quadrants, saverpick::bouncing_comets,
                  host::term::CellShape::quadrants);
BENCHMARK_CAPTURE(BM_BlockCells, promo_quadrants, promo::run_promo,
                  host::term::CellShape::quadrants);
BENCHMARK_CAPTURE(BM_BlockCells, spokes_half, saverpick::spinning_spokes,
                  host::term::CellShape::half);

}  // namespace
