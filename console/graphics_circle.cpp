// Circle outlines on the 16-colour graphics screen, traced in whole numbers.
#include <algorithm>
#include <cstdint>
#include <numeric>

#include "console/console.h"
#include "console/detail/graphics_pixels.h"
#include "console/detail/machine.h"

namespace console {
namespace {

// Horizontal over vertical size of a pixel's step on the 4:3 screen, as a fraction in lowest
// terms: 5/12 in 640x200, 1 in 640x480.
struct Aspect {
  int numerator;
  int denominator;
};

Aspect aspect_of(const Machine& m) {
  const pc::ModeGeometry screen = screen_geometry(m);
  const int numerator = 4 * screen.height;
  const int denominator = 3 * screen.width;
  const int common = std::gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

void plot_four(Machine& m, int cx, int cy, std::uint32_t x, std::uint32_t y, std::uint8_t c) {
  const int dx = static_cast<std::int32_t>(x);
  const int dy = static_cast<std::int32_t>(y);
  put_pixel(m, cx + dx, cy + dy, c);
  put_pixel(m, cx + dx, cy - dy, c);
  put_pixel(m, cx - dx, cy - dy, c);
  put_pixel(m, cx - dx, cy + dy, c);
}

// The values wrap as unsigned 32-bit numbers and are compared as signed ones, so a large radius
// whose products pass 2^31 still traces the same outline.
bool less(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
}

void trace_ellipse(Machine& m, int cx, int cy, std::uint32_t rx, std::uint32_t ry,
                   std::uint8_t colour) {
  // K = 100 m^2 must fit 32 bits; the square is exact in 64 bits for any 32-bit radius, and
  // it is compared before the factor 100 so that nothing wraps on the way (m <= 6553).
  const std::uint64_t larger = std::max(rx, ry);
  if (larger * larger > 0xFFFFFFFFu / 100) {
    return;
  }
  const auto k = static_cast<std::uint32_t>(100 * larger * larger);
  const std::uint32_t a = (k / rx) / rx;
  const std::uint32_t b = (k / ry) / ry;
  std::uint32_t x = 0;
  std::uint32_t y = ry;
  std::uint32_t f = 0;
  std::uint32_t d = b * ry * ry - k;
  std::uint32_t e = 2 * b * ry;
  while (less(f, e)) {
    plot_four(m, cx, cy, x, y, colour);
    const std::uint32_t g = f + a;
    const std::uint32_t h = e - b;
    if (!less(2 * d + 2 * g, h)) {
      --y;
      d -= h;
      e = h - b;
    }
    ++x;
    d += g;
    f = g + a;
  }
  while (!less(y, 0)) {
    plot_four(m, cx, cy, x, y, colour);
    const std::uint32_t g = f + a;
    const std::uint32_t h = e - b;
    const auto half_g = static_cast<std::uint32_t>(static_cast<std::int32_t>(g) / 2);
    if (!less(h, half_g + d)) {
      ++x;
      d += g;
      f = g + a;
    }
    --y;
    d -= h;
    e = h - b;
  }
}

}  // namespace

void draw_circle(double x, double y, double radius, int colour) {
  Machine& m = enter();
  if (!in_graphics(m)) {
    return;
  }
  const Aspect aspect = aspect_of(m);
  double rx = radius;
  double ry = radius;
  if (aspect.numerator < aspect.denominator) {
    ry = radius * aspect.numerator / aspect.denominator;
  } else {
    rx = radius * aspect.denominator / aspect.numerator;
  }
  // Rounded to whole pixels first: anything from -0.5 to 0.5 is 0, taken as 1. A radius that
  // rounds below 0 is, as an unsigned 32-bit number, far beyond the largest one the trace takes,
  // so it draws nothing (NaN rounds to the most negative coordinate).
  const int whole_rx = pixel_coordinate(rx);
  const int whole_ry = pixel_coordinate(ry);
  if (whole_rx < 0 || whole_ry < 0) {
    return;
  }
  trace_ellipse(m, pixel_coordinate(x), pixel_coordinate(y),
                static_cast<std::uint32_t>(std::max(whole_rx, 1)),
                static_cast<std::uint32_t>(std::max(whole_ry, 1)),
                static_cast<std::uint8_t>(colour & 15));
}

}  // namespace console
