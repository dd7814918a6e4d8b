// How much of a graphics picture each kind of block cell keeps: the pictures of promo's text page
// and colorpick's values, from the headless host, in cells of a terminal, painted back and
// compared with the picture scaled by area to the same pixels. Finer cells must keep more.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "colorpick/colorpick.h"
#include "console/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/block_cells.h"
#include "promo/promo.h"

namespace {

// Each cell painted as 2x12 pixels, which every shape divides evenly.
constexpr int kAcross = 2;
constexpr int kDown = 12;

// The root mean square difference per channel (0-255) between the picture in cells and the
// picture scaled by area to the cells' pixels, over the picture's area of the terminal.
double cell_error(const pc::Picture& picture, int columns, int rows, host::term::CellShape shape) {
  std::vector<host::term::TermCell> cells;
  host::term::block_cells(picture, columns, rows, shape, cells);
  const host::term::CellFrame frame = host::term::cell_frame(columns, rows);
  std::vector<host::term::TermCell> framed;
  for (int row = frame.top; row < frame.top + frame.rows; ++row) {
    const auto begin = cells.begin() + row * columns + frame.left;
    framed.insert(framed.end(), begin, begin + frame.columns);
  }
  const std::vector<std::uint32_t> shown =
      host::term::cells_as_pixels(framed, frame.columns, frame.rows, kAcross, kDown);
  std::vector<std::uint32_t> wanted;
  host::term::scale_by_area(picture, frame.columns * kAcross, frame.rows * kDown, wanted);
  double sum = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (const int shift : {16, 8, 0}) {
      const double d = static_cast<double>((shown[i] >> shift) & 0xFF) -
                       static_cast<double>((wanted[i] >> shift) & 0xFF);
      sum += d * d;
    }
  }
  return std::sqrt(sum / static_cast<double>(shown.size() * 3));
}

pc::Picture picture_after(console::Program program, double seconds) {
  host::headless::HeadlessHost host;
  host.time_budget_cycles = pc::seconds_to_cycles(seconds);
  host.run(std::move(program));
  return render(host.display(), 0);
}

TEST(TerminalCells, FinerCellsKeepMoreOfThePictureThanHalfBlocks) {
  const struct {
    const char* name;
    pc::Picture picture;
  } pictures[] = {{"promo", picture_after(promo::run_promo, 2)},
                  {"colorpick", picture_after(colorpick::run_colorpick, 1)}};
  const host::term::CellShape shapes[] = {
      host::term::CellShape::half, host::term::CellShape::quadrants,
      host::term::CellShape::sextants, host::term::CellShape::octants};
  for (const auto& [name, picture] : pictures) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, {120, 40}, {200, 60}}) {
      double errors[4];
      for (int i = 0; i < 4; ++i) {
        errors[i] = cell_error(picture, columns, rows, shapes[i]);
      }
      std::printf(
          "%s at %dx%d: root mean square error half %.1f, quadrants %.1f, sextants %.1f, "
          "octants %.1f\n",
          name, columns, rows, errors[0], errors[1], errors[2], errors[3]);
      for (int i = 1; i < 4; ++i) {
        EXPECT_LT(errors[i], errors[i - 1]) << name << " " << columns << "x" << rows << ": "
                                            << host::term::cell_shape_name(shapes[i]);
      }
    }
  }
}

}  // namespace
