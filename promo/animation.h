// The animation below and above the text box: a chain of ten bars swinging on a sine wave, and in
// the white bottom strip a climbing light cyan line under moving cyan diagonal stripes.
#pragma once

#include <array>
#include <cstdint>

namespace promo {

struct Animation {
  // Colour of each bar of the chain, bar 0 (drawn last, on top) first.
  std::array<std::int16_t, 10> bar_colours{};
  // Ring of bar positions (top pixel row); bar i reads the entry written i frames earlier.
  std::array<std::int16_t, 10> bar_rows{};
  std::int16_t ring_head = 0;     // counts down 9, 8, ..., 0, 9, ...
  std::int16_t wave_step = 0;     // 0 to 62
  std::int16_t stripe_shift = 0;  // 0 to 4
  std::int16_t bob_step = 0;      // cycles 2, 1, 0, -1, -2
  std::int16_t bob_row = 0;       // pixel row of the climbing line in the last frame
};

// White, yellow, light green, light cyan, light blue, light magenta, light red, red, brown and
// the background's green: the last bar repaints what the chain leaves behind.
inline constexpr std::array<std::int16_t, 10> kBarColours = {15, 14, 10, 11, 9, 13, 12, 4, 6, 2};

// Draws one frame from the state and advances it to the next.
void draw_animation_frame(Animation& a);

}  // namespace promo
