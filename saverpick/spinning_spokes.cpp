// Saver 3: ten spokes from random points of the 640x480 screen to points of a turning circle
// around the centre; each step erases a spoke, marks its circle point in grey and draws it anew.
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"

namespace saverpick {

namespace {

// Constants of the saver are single-precision values, used in extended-precision arithmetic.
constexpr double kAngleSpacing = 0.1f;
constexpr double kTurnStep = 0.2f;
constexpr double kFullTurn = 6.283185f;

struct Point {
  double x;
  double y;
};

// The circle point of an angle, handed to the drawing operations as reals.
Point circle_point(float angle) {
  const double a = angle;
  return {320 + 100 * std::cos(a), 240 + 100 * std::sin(a)};
}

// The spokes' arrays, indexed from 1 to spoke_count (index 0 is not used).
struct Spokes {
  explicit Spokes(std::int16_t count)
      : start_x(count + 1), start_y(count + 1), spoke_angle(count + 1) {}
  std::vector<std::int16_t> start_x;
  std::vector<std::int16_t> start_y;
  std::vector<float> spoke_angle;
};

void step_spoke(Spokes& s, int i) {
  const Point old_end = circle_point(s.spoke_angle[i]);
  console::draw_line(s.start_x[i], s.start_y[i], old_end.x, old_end.y, 0);
  console::plot_point(old_end.x, old_end.y, 8);
  s.start_x[i] = console::to_int16(console::int_part(640 * console::random_number()));
  s.start_y[i] = console::to_int16(console::int_part(480 * console::random_number()));
  s.spoke_angle[i] = console::to_single(s.spoke_angle[i] + kTurnStep);
  if (s.spoke_angle[i] > kFullTurn) {
    s.spoke_angle[i] = console::to_single(s.spoke_angle[i] - kFullTurn);
  }
  const Point new_end = circle_point(s.spoke_angle[i]);
  console::draw_line(s.start_x[i], s.start_y[i], new_end.x, new_end.y,
                     console::to_int16(console::int_part(16 * console::random_number())));
}

}  // namespace

void spinning_spokes() {
  const std::int16_t spoke_count = 10;
  Spokes spokes(spoke_count);
  for (std::int16_t spoke = 1; spoke <= spoke_count; ++spoke) {
    spokes.spoke_angle[spoke] = console::to_single(kAngleSpacing * spoke);
  }
  console::set_screen_mode(12);
  console::clear_screen();
  // Each spoke step takes a tenth of a pass on the reference PC.
  ReferencePace pace(kSpokePassesPerSecond * spoke_count);
  while (console::read_key().empty()) {
    const std::int16_t last = spoke_count;
    for (std::int16_t spoke = 1; spoke <= last; ++spoke) {
      step_spoke(spokes, spoke);
      pace.step();
    }
  }
}

}  // namespace saverpick
