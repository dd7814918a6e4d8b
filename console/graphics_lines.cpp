// Lines, boxes, filled boxes and points on the 16-colour graphics screen.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/detail/graphics_pixels.h"
#include "console/detail/machine.h"

namespace console {
namespace {

struct Segment {
  int x1, y1, x2, y2;
};

// Cuts the segment to the screen rectangle (Liang-Barsky on the exact line through the rounded
// end points); the cut ends are rounded back to pixels, ties to even. False when nothing of the
// segment lies on the screen.
bool clip_segment(const Machine& m, Segment& s) {
  const double x_max = pc::kPixelWidth - 1;
  const double y_max = graphics_height(m) - 1;
  const double dx = s.x2 - s.x1;
  const double dy = s.y2 - s.y1;
  double t_in = 0.0;
  double t_out = 1.0;
  // Each border as p * t <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x1 - 0.0, x_max - s.x1, s.y1 - 0.0, y_max - s.y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) {
        return false;
      }
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t_in = std::max(t_in, t);
    } else {
      t_out = std::min(t_out, t);
    }
  }
  if (t_in > t_out) {
    return false;
  }
  const Segment whole = s;
  if (t_in > 0.0) {
    s.x1 = pixel_coordinate(whole.x1 + t_in * dx);
    s.y1 = pixel_coordinate(whole.y1 + t_in * dy);
  }
  if (t_out < 1.0) {
    s.x2 = pixel_coordinate(whole.x1 + t_out * dx);
    s.y2 = pixel_coordinate(whole.y1 + t_out * dy);
  }
  return true;
}

// Steps along the major axis from the end with the smaller x; the minor coordinate follows
// when the decision value is not negative.
void trace_segment(Machine& m, Segment s, std::uint8_t colour) {
  if (s.x1 >= s.x2) {
    std::swap(s.x1, s.x2);
    std::swap(s.y1, s.y2);
  }
  const int dx = std::abs(s.x2 - s.x1);
  const int dy = std::abs(s.y2 - s.y1);
  const int y_step = s.y2 >= s.y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const int major = x_major ? dx : dy;
  const int minor = x_major ? dy : dx;
  int d = 2 * minor - major;
  int x = s.x1;
  int y = s.y1;
  for (int i = 0; i <= major; ++i) {
    put_pixel(m, x, y, colour);
    const bool minor_moves = d >= 0;
    d += minor_moves ? 2 * minor - 2 * major : 2 * minor;
    if (x_major) {
      ++x;
      y += minor_moves ? y_step : 0;
    } else {
      y += y_step;
      x += minor_moves ? 1 : 0;
    }
  }
}

void draw_segment(Machine& m, Segment s, std::uint8_t colour) {
  if (clip_segment(m, s)) {
    trace_segment(m, s, colour);
  }
}

void fill_box(Machine& m, Segment s, std::uint8_t colour) {
  const int left = std::max(std::min(s.x1, s.x2), 0);
  const int right = std::min(std::max(s.x1, s.x2), pc::kPixelWidth - 1);
  const int top = std::max(std::min(s.y1, s.y2), 0);
  const int bottom = std::min(std::max(s.y1, s.y2), graphics_height(m) - 1);
  if (left > right) {
    return;
  }
  for (int y = top; y <= bottom; ++y) {
    std::fill_n(&m.display.pixel(left, y), right - left + 1, colour);
    m.display.mark_pixels(static_cast<std::size_t>(y * pc::kPixelWidth + left),
                          static_cast<std::size_t>(right - left + 1));
  }
}

}  // namespace

void draw_line(double x1, double y1, double x2, double y2, int colour, Shape shape) {
  Machine& m = enter();
  if (!in_graphics(m)) {
    return;
  }
  const auto c = static_cast<std::uint8_t>(colour & 15);
  const Segment s{pixel_coordinate(x1), pixel_coordinate(y1), pixel_coordinate(x2),
                  pixel_coordinate(y2)};
  switch (shape) {
    case Shape::line:
      draw_segment(m, s, c);
      break;
    case Shape::box:
      draw_segment(m, {s.x1, s.y1, s.x2, s.y1}, c);
      draw_segment(m, {s.x2, s.y1, s.x2, s.y2}, c);
      draw_segment(m, {s.x1, s.y2, s.x2, s.y2}, c);
      draw_segment(m, {s.x1, s.y1, s.x1, s.y2}, c);
      break;
    case Shape::filled_box:
      fill_box(m, s, c);
      break;
  }
}

void plot_point(double x, double y, int colour) {
  Machine& m = enter();
  if (in_graphics(m)) {
    put_pixel(m, pixel_coordinate(x), pixel_coordinate(y), static_cast<std::uint8_t>(colour & 15));
  }
}

}  // namespace console
