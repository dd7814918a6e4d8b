// The turn about the vertical axis and the oblique parallel projection of the viewer: pure
// arithmetic on the edge table, kept apart from drawing so it can be checked number by number.
#pragma once

#include <cstdint>

#include "wirebox/model.h"

namespace wirebox {

// The model origin on the screen.
inline constexpr int kCentreX = 320;
inline constexpr int kCentreY = 240;

// The angle step of one key, as the single-precision value the angle is kept in.
inline constexpr float kAngleStep = 0.1f;

enum class Turn : std::uint8_t { forward, back };

// The angle after one step, rounded back to single precision.
float step_angle(float angle, Turn turn);

// Fills the turned arrays of every edge for the angle: x' = c x - s z, depth = s x + c z, with the
// products in double precision and the results rounded to the nearest integer, ties to even.
void turn_model(EdgeTable& table, float angle);

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Turned x goes straight to the screen; the depth shifts the point down by a fifth of its value,
// in integer division that truncates toward zero.
ScreenPoint project(std::int16_t turned_x, std::int16_t y, std::int16_t depth);

// 15, 14 or 12 for box A (edges 1-12), box B (13-24) and the joining edges; 8 less when both ends
// lie at negative depth.
int edge_colour(int edge, std::int16_t depth1, std::int16_t depth2);

}  // namespace wirebox
