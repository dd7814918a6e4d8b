// Lines, boxes, points and circles on the 16-colour screens.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "console/console.h"
#include "console/tests/run_calls.h"
#include "testing/screen.h"

using console::testing::run_calls;
using ::testing::lit_pixels;
using ::testing::pixel_picture;

namespace {

struct LineCase {
  const char* name;
  int mode;
  double x1, y1, x2, y2;
  const char* lit;
};

// Lines whose pixels depend on rounding, clipping, the end-point exchange and the decision rule.
const LineCase kLines[] = {
    {"clipped at the left border", 8, -1, 190, 3, 194, "0,191 1,192 2,193 3,194 "},
    {"one pixel", 8, 10, 10, 10, 10, "10,10 "},
    {"right to left", 8, 20, 5, 16, 5, "16,5 17,5 18,5 19,5 20,5 "},
    {"shallow, minor steps on a zero decision", 8, 0, 0, 4, 1, "0,0 1,0 2,1 3,1 4,1 "},
    {"shallow, drawn from the smaller x", 8, 4, 1, 0, 0, "0,0 1,0 2,1 3,1 4,1 "},
    {"steep upwards from the smaller x", 8, 1, 0, 0, 4, "1,0 1,1 1,2 0,3 0,4 "},
    {"vertical upwards", 8, 3, 2, 3, 0, "3,0 3,1 3,2 "},
    {"real coordinates round ties to even", 8, 0.5, 2.5, 3.5, 2.5, "0,2 1,2 2,2 3,2 4,2 "},
    {"cut at the bottom of 640x200", 8, 0, 198, 4, 202, "0,198 1,199 "},
    {"wholly outside", 8, -5, -5, -1, -1, ""},
    {"past the right border", 8, 637, 0, 700, 0, "637,0 638,0 639,0 "},
};

TEST(DrawLine, PixelsOfTheTableCases) {
  for (const LineCase& c : kLines) {
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&] {
      console::set_screen_mode(c.mode);
      console::draw_line(c.x1, c.y1, c.x2, c.y2, 7);
    });
    EXPECT_EQ(lit_pixels(d, 200), c.lit) << c.name;
  }
}

TEST(DrawLine, BottomRowsBelongTo640x480Only) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(12);
    console::draw_line(0, 198, 4, 202, 9);
    console::draw_line(0, 479, 0, 490, 9);
  });
  EXPECT_EQ(lit_pixels(d, 480), "0,198 1,199 2,200 3,201 4,202 0,479 ");
}

TEST(DrawLine, ColourIsTakenAndFifteen) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::draw_line(0, 0, 2, 0, 16 + 12);
    console::draw_line(0, 1, 2, 1, 15);
    console::draw_line(1, 1, 1, 1, 0);
  });
  EXPECT_EQ(pixel_picture(d, 0, 0, 4, 2), "CCC.\nF.F.\n");
}

TEST(DrawLine, BoxOutlinesFromEitherCorner) {
  for (auto [x1, y1, x2, y2] : {std::array{2, 1, 5, 3}, std::array{5, 3, 2, 1}}) {
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&] {
      console::set_screen_mode(8);
      console::draw_line(x1, y1, x2, y2, 4, console::Shape::box);
    });
    EXPECT_EQ(pixel_picture(d, 0, 0, 7, 5),
              ".......\n"
              "..4444.\n"
              "..4..4.\n"
              "..4444.\n"
              ".......\n");
  }
}

TEST(DrawLine, FilledBoxGivenCornerLastFillsTheWholeScreen) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::draw_line(639, 199, 0, 0, 1, console::Shape::filled_box);
  });
  int filled = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      filled += d.pixel(x, y) == 1 ? 1 : 0;
    }
  }
  EXPECT_EQ(filled, 640 * 200);
  EXPECT_EQ(d.pixel(0, 200), 0) << "rows past 640x200 stay untouched";
}

TEST(DrawLine, FilledBoxIsClampedToTheScreen) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::draw_line(-3, -3, 1, 1, 6, console::Shape::filled_box);
    console::draw_line(638, 198, 700, 300, 5, console::Shape::filled_box);
    console::draw_line(-10, 50, -1, 60, 5, console::Shape::filled_box);
  });
  EXPECT_EQ(pixel_picture(d, 0, 0, 3, 3), "66.\n66.\n...\n");
  EXPECT_EQ(pixel_picture(d, 637, 197, 3, 3), "...\n.55\n.55\n");
  EXPECT_EQ(lit_pixels(d, 200), "0,0 1,0 0,1 1,1 638,198 639,198 638,199 639,199 ");
}

TEST(PlotPoint, RoundsAndSkipsWhatIsOffTheScreen) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::plot_point(1.5, 3.5, 2);       // (2, 4)
    console::plot_point(2.5, 0.5, 3);       // (2, 0)
    console::plot_point(-0.6, 0, 4);        // off
    console::plot_point(640, 0, 4);         // off
    console::plot_point(0, 200, 4);         // off in 640x200
    console::plot_point(639.4, 199.4, 18);  // (639, 199), colour 2
  });
  EXPECT_EQ(lit_pixels(d, 480), "2,0 2,4 639,199 ");
  EXPECT_EQ(d.pixel(2, 0), 3);
  EXPECT_EQ(d.pixel(639, 199), 2);
}

std::set<std::pair<int, int>> lit_offsets(const pc::Display& d, int cx, int cy, int height) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < pc::kPixelWidth; ++x) {
      if (d.pixel(x, y) != 0) {
        out.insert({x - cx, y - cy});
      }
    }
  }
  return out;
}

TEST(DrawCircle, RadiusTwoIn640x480IsTwelvePixels) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(12);
    console::draw_circle(100, 100, 2, 9);
  });
  const std::set<std::pair<int, int>> expected = {{0, 2},  {0, -2},  {1, 2}, {-1, 2},
                                                  {1, -2}, {-1, -2}, {2, 1}, {-2, 1},
                                                  {2, -1}, {-2, -1}, {2, 0}, {-2, 0}};
  EXPECT_EQ(lit_offsets(d, 100, 100, 480), expected);
  EXPECT_EQ(d.pixel(102, 100), 9);
}

// In 640x200 a circle is 12/5 times as wide as it is high: radius 12 spans 25 by 11 pixels. The
// outline is symmetric, reaches its four extremes and is one connected ring.
TEST(DrawCircle, In640x200IsFlattenedByTheAspect) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::draw_circle(320, 100, 12, 14);
  });
  const auto lit = lit_offsets(d, 320, 100, 200);
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  for (auto [x, y] : lit) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
    EXPECT_TRUE(lit.count({-x, y}) && lit.count({x, -y})) << x << "," << y;
    // Every point lies near the ellipse (x/12)^2 + (y/5)^2 = 1.
    const double r = (x / 12.0) * (x / 12.0) + (y / 5.0) * (y / 5.0);
    EXPECT_NEAR(r, 1.0, 0.3) << x << "," << y;
  }
  EXPECT_EQ(std::tuple(min_x, max_x, min_y, max_y), std::tuple(-12, 12, -5, 5));
  EXPECT_TRUE(lit.count({12, 0}) && lit.count({0, 5}));
  // Connected: walking 8-neighbours from one point reaches every lit pixel.
  std::set<std::pair<int, int>> seen = {{12, 0}};
  std::vector<std::pair<int, int>> todo = {{12, 0}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int ny = y - 1; ny <= y + 1; ++ny) {
      for (int nx = x - 1; nx <= x + 1; ++nx) {
        if (lit.count({nx, ny}) && seen.insert({nx, ny}).second) {
          todo.push_back({nx, ny});
        }
      }
    }
  }
  EXPECT_EQ(seen.size(), lit.size());
}

TEST(DrawCircle, SmallRadiiAndTheScreenBorder) {
  host::headless::HeadlessHost host;
  const pc::Display d = run_calls(host, [] {
    console::set_screen_mode(8);
    console::draw_circle(10, 10, 1, 5);  // vertical radius 5/12 rounds to 0, taken as 1
    console::draw_circle(0, 0, 2, 6);    // three quarters off the screen
  });
  const auto near_first = lit_offsets(d, 10, 10, 20);
  EXPECT_TRUE(near_first.count({0, 1}) && near_first.count({0, -1}) && near_first.count({1, 0}));
  EXPECT_EQ(pixel_picture(d, 0, 0, 4, 3), "..6.\n66..\n....\n");
}

// The radii are rounded to whole pixels, ties to even, before anything else: whatever rounds to 0
// (-0.5 to 0.5) is taken as 1 and draws the four pixels of radius 1. A radius that rounds below 0
// is, as an unsigned 32-bit number, far too large for K and draws nothing.
TEST(DrawCircle, RadiiRoundingToZeroAreOneAndNegativeOnesDrawNothing) {
  const std::set<std::pair<int, int>> radius_one = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    int mode;
    double radius;
    bool drawn;
  } cases[] = {
      {12, 1, true},      {12, 1.4, true},   {12, 0.5, true},         {12, 0.3, true},
      {12, 0, true},      {12, -0.0, true},  {12, -0.3, true},        {12, -0.5, true},
      {8, 1, true},       {8, 0, true},      {8, -0.2, true},         {8, -0.5, true},
      {12, -0.51, false}, {12, -1, false},   {12, -2, false},         {12, -6553, false},
      {12, -1e12, false}, {12, kNaN, false}, {12, -kInfinity, false}, {8, -0.6, false},
      {8, -1.2, false},   {8, -12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " radius " << c.radius);
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&c] {
      console::set_screen_mode(c.mode);
      console::draw_circle(100, 100, c.radius, 3);
    });
    const std::set<std::pair<int, int>> none;
    EXPECT_EQ(lit_offsets(d, 100, 100, c.mode == 12 ? 480 : 200), c.drawn ? radius_one : none);
  }
}

// The trace needs K = 100 m^2 in 32 bits, m the larger radius: up to 6553 a circle is drawn, from
// 6554 on nothing, at once, whatever the product would wrap to in wider arithmetic (radius
// 607400100 wraps to a small K in 64 bits, and a trace with that K would be a long diagonal
// line). Each circle is centred below the screen so that its top point, if drawn, lands on the
// screen.
TEST(DrawCircle, RadiiWhoseProductDoesNotFit32BitsDrawNothing) {
  const struct {
    int mode;
    double radius;
    bool drawn;
  } cases[] = {
      {12, 6553, true},   {12, 6553.4, true}, {12, 6553.5, false},    {12, 6554, false},
      {12, 46341, false}, {12, 65536, false}, {12, 607400100, false}, {12, 4.3e9, false},
      {12, 1e12, false},  {8, 6553, true},    {8, 6554, false},       {8, 607400100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " radius " << c.radius);
    host::headless::HeadlessHost host;
    const pc::Display d = run_calls(host, [&c] {
      console::set_screen_mode(c.mode);
      const int top = c.mode == 12 ? 240 : 100;
      // The vertical radius in 640x200 is 5/12 of the radius.
      const double vertical = c.mode == 12 ? c.radius : std::nearbyint(c.radius * 5 / 12);
      console::draw_circle(320, top + vertical, c.radius, 14);
    });
    const int height = c.mode == 12 ? 480 : 200;
    EXPECT_EQ(d.pixel(320, height / 2) == 14, c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(lit_pixels(d, height), "");
    }
  }
}

}  // namespace
