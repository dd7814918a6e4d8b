/*
 * Steps the view angle, turns the stored end points by it and maps the result to screen points and
 * colours. The turned arrays must be filled for the current angle first, since both the projection
 * and the colour choice take their depth from them.
 */
#include "wirebox/projection.h"

#include <cmath>
#include <cstddef>

#include "console/console.h"

namespace wirebox {

float step_angle(float angle, Turn turn) {
  const double step = turn == Turn::forward ? kAngleStep : -static_cast<double>(kAngleStep);
  return console::to_single(static_cast<double>(angle) + step);
}

void turn_model(EdgeTable& table, float angle) {
  const double c = std::cos(static_cast<double>(angle));
  const double s = std::sin(static_cast<double>(angle));
  // Starts from the stored end points on every call, so rounding errors do not build up from turn
  // to turn.
  for (std::size_t i = 1; i <= static_cast<std::size_t>(table.edge_count); ++i) {
    console::store_int16(table.rx1[i], c * table.x1[i] - s * table.z1[i]);
    console::store_int16(table.rx2[i], c * table.x2[i] - s * table.z2[i]);
    console::store_int16(table.rz1[i], s * table.x1[i] + c * table.z1[i]);
    console::store_int16(table.rz2[i], s * table.x2[i] + c * table.z2[i]);
  }
}

ScreenPoint project(std::int16_t turned_x, std::int16_t y, std::int16_t depth) {
  return {kCentreX + turned_x, kCentreY + y + console::int_divide(depth, 5)};
}

int edge_colour(int edge, std::int16_t depth1, std::int16_t depth2) {
  int colour = 12;
  if (edge <= 12) {
    colour = 15;
  } else if (edge <= 24) {
    colour = 14;
  }
  if (depth1 < 0 && depth2 < 0) {
    colour -= 8;
  }
  return colour;
}

}  // namespace wirebox
