#include "promo/animation.h"

#include <cmath>

#include "console/console.h"

namespace promo {
namespace {

using console::Shape;

constexpr int kRightEdge = 639;
constexpr int kStripTop = 190;
constexpr int kStripBottom = 194;

void draw_bar_chain(const Animation& a) {
  for (int i = 9; i >= 0; --i) {
    const int row = a.bar_rows[static_cast<std::size_t>((i + a.ring_head) % 10)];
    console::draw_line(0, row, kRightEdge, row + 4, a.bar_colours[static_cast<std::size_t>(i)],
                       Shape::filled_box);
  }
}

// One new ring entry per frame: 8 sin(wave_step / 5) + 33, between rows 25 and 41.
void advance_wave(Animation& a) {
  a.ring_head = static_cast<std::int16_t>(a.ring_head - 1);
  if (a.ring_head < 0) {
    a.ring_head = 9;
  }
  a.wave_step = static_cast<std::int16_t>(a.wave_step + 1);
  if (a.wave_step > 62) {
    a.wave_step = 0;
  }
  const float angle = static_cast<float>(a.wave_step) / 5.0f;
  console::store_int16(a.bar_rows[static_cast<std::size_t>(a.ring_head)],
                       8.0f * std::sin(angle) + 33.0f);
}

// The white strip, the line climbing one row a frame, and 128 diagonals five pixels apart that
// move one pixel right a frame; the console clips the ones that cross the screen's edges.
void draw_strip(Animation& a) {
  a.stripe_shift = static_cast<std::int16_t>(a.stripe_shift + 1);
  if (a.stripe_shift > 4) {
    a.stripe_shift = 0;
  }
  console::draw_line(0, kStripTop, kRightEdge, kStripBottom, 15, Shape::filled_box);
  a.bob_step = static_cast<std::int16_t>(a.bob_step - 1);
  if (a.bob_step < -2) {
    a.bob_step = 2;
  }
  const float angle = static_cast<float>(a.bob_step) / 2.0f;
  console::store_int16(a.bob_row, 2.0f * std::sin(angle) + 192.0f);
  console::draw_line(0, a.bob_row, kRightEdge, a.bob_row, 11);
  for (int x = 0; x <= kRightEdge; x += 5) {
    console::draw_line(a.stripe_shift + x - 1, kStripTop, a.stripe_shift + x + 3, kStripBottom, 3);
  }
}

}  // namespace

void draw_animation_frame(Animation& a) {
  draw_bar_chain(a);
  advance_wave(a);
  draw_strip(a);
}

}  // namespace promo
