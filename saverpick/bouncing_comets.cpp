// Saver 4: two comets with fading trails fall, bounce and turn over a shaded text screen; comet A
// clicks the speaker when it hits the bottom row or a side.
#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"

namespace saverpick {

namespace {

constexpr int kTrailLength = 30;
// Constants of the saver are single-precision values, used in extended-precision arithmetic.
constexpr double kGravity = 0.02f;

constexpr std::uint8_t kShade = 176;     // ░
constexpr std::uint8_t kBullet = 7;      // •
constexpr std::uint8_t kSmallDot = 249;  // ∙

// One comet: index 0 of the trail is the head, index k where the head was k frames ago.
struct Comet {
  std::array<float, kTrailLength> trail_row{};
  std::array<float, kTrailLength> trail_col{};
  float fall = 0;   // rows per frame, positive downwards
  float drift = 0;  // columns per frame, positive to the right
  bool clicks = false;
};

int sign(float value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

void write_at(const Comet& comet, int position, std::uint8_t code) {
  console::locate(console::to_int16(comet.trail_row[position]),
                  console::to_int16(comet.trail_col[position]));
  console::print_text(std::string(1, static_cast<char>(code)));
}

void click(const Comet& comet, int frequency_hz, double duration_ticks) {
  if (comet.clicks) {
    console::play_tone(frequency_hz, duration_ticks);
  }
}

// The four edge tests, in this order, each on what the one before left.
void bounce(Comet& comet) {
  float& row = comet.trail_row[0];
  float& col = comet.trail_col[0];
  if (row > 25) {
    row = 25;
    comet.fall = console::to_single(-console::random_number());
    comet.drift = console::to_single(console::random_number() * sign(comet.drift) * 2);
    click(comet, 100, 0.03);
  }
  if (col > 80) {
    col = 80;
    comet.drift = console::to_single(-console::random_number() * 2);
    click(comet, 37, 0.01);
  }
  if (row < 1) {
    row = 1;
    comet.fall = -comet.fall;
  }
  if (col < 1) {
    col = 1;
    comet.drift = console::to_single(2 * console::random_number());
    click(comet, 37, 0.01);
  }
}

void move(Comet& comet) {
  comet.fall = console::to_single(comet.fall + kGravity);
  comet.trail_row[0] = console::to_single(comet.trail_row[0] + static_cast<double>(comet.fall));
  comet.trail_col[0] = console::to_single(comet.trail_col[0] + static_cast<double>(comet.drift));
}

void shift_trail(Comet& comet) {
  for (int step = kTrailLength - 1; step >= 1; --step) {
    comet.trail_row[step] = comet.trail_row[step - 1];
    comet.trail_col[step] = comet.trail_col[step - 1];
  }
}

void draw_field() {
  console::set_color(8);
  const std::string shade_row(80, static_cast<char>(kShade));
  for (int step = 1; step <= 25; ++step) {
    console::locate(step, 1);
    console::print_text(shade_row);
  }
}

}  // namespace

void bouncing_comets() {
  Comet comet_a;
  Comet comet_b;
  comet_a.trail_row.fill(1);
  comet_a.trail_col.fill(1);
  comet_b.trail_row.fill(1);
  comet_b.trail_col.fill(80);
  comet_a.drift = 1;
  comet_b.drift = -1;
  comet_a.clicks = true;
  draw_field();
  ReferencePace pace(kCometFramesPerSecond);
  while (console::read_key().empty()) {
    // The busy count of 5001 empty iterations: one frame's time on the reference PC.
    pace.step();
    console::set_color(8);
    write_at(comet_a, kTrailLength - 1, kShade);
    write_at(comet_b, kTrailLength - 1, kShade);
    move(comet_a);
    move(comet_b);
    bounce(comet_a);
    bounce(comet_b);
    console::set_color(4);
    write_at(comet_a, 10, kBullet);
    write_at(comet_a, 20, kSmallDot);
    console::set_color(2);
    write_at(comet_b, 10, kBullet);
    write_at(comet_b, 20, kSmallDot);
    console::set_color(12);
    write_at(comet_a, 0, '*');
    console::set_color(10);
    write_at(comet_b, 0, '*');
    shift_trail(comet_a);
    shift_trail(comet_b);
  }
}

}  // namespace saverpick
