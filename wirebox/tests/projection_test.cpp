// The turn, the oblique projection, the edge colours and the single-precision angle.
#include "wirebox/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "wirebox/model.h"

namespace wirebox {
namespace {

struct DrawnEdge {
  ScreenPoint from;
  ScreenPoint to;
  int colour = 0;
  friend bool operator==(const DrawnEdge&, const DrawnEdge&) = default;
  friend std::ostream& operator<<(std::ostream& out, const DrawnEdge& e) {
    return out << "(" << e.from.x << "," << e.from.y << ")-(" << e.to.x << "," << e.to.y
               << ") colour " << e.colour;
  }
};

// Projects both ends of one edge from the turned x and depth and the stored y, which the turn
// leaves alone. The table must have been turned first, or every x and depth is still 0.
DrawnEdge drawn_edge(const EdgeTable& t, int edge) {
  const auto i = static_cast<std::size_t>(edge);
  return {project(t.rx1[i], t.y1[i], t.rz1[i]), project(t.rx2[i], t.y2[i], t.rz2[i]),
          edge_colour(edge, t.rz1[i], t.rz2[i])};
}

// Replays a key script from angle 0: "Z" steps forward and any other character steps back.
float angle_after(std::string_view keys) {
  float angle = 0;
  for (char key : keys) {
    angle = step_angle(angle, key == 'Z' ? Turn::forward : Turn::back);
  }
  return angle;
}

EdgeTable turned_model(float angle) {
  EdgeTable t = load_model();
  turn_model(t, angle);
  return t;
}

// At angle 0 the turned values equal the stored ones. Edge 1 starts at (-100, -50, 40), which
// gives x 320 - 100 = 220 and y 240 - 50 + 40 / 5 = 198.
TEST(Projection, FirstPictureShowsTheModelAsStored) {
  const EdgeTable t = turned_model(0);
  EXPECT_EQ(t.rx1, t.x1);
  EXPECT_EQ(t.rz2, t.z2);
  EXPECT_EQ(drawn_edge(t, 1), (DrawnEdge{{220, 198}, {420, 198}, 15}));
  EXPECT_EQ(drawn_edge(t, 5), (DrawnEdge{{220, 182}, {420, 182}, 7}));
  EXPECT_EQ(drawn_edge(t, 13), (DrawnEdge{{270, 162}, {470, 162}, 14}));
  EXPECT_EQ(drawn_edge(t, 17), (DrawnEdge{{270, 146}, {470, 146}, 6}));
  EXPECT_EQ(drawn_edge(t, 25), (DrawnEdge{{220, 182}, {270, 146}, 4}));
  EXPECT_EQ(drawn_edge(t, 29), (DrawnEdge{{220, 198}, {270, 162}, 12}));
}

TEST(Projection, OneStepEachWay) {
  const EdgeTable forward = turned_model(angle_after("Z"));
  EXPECT_EQ(forward.rx1[1], -103);
  EXPECT_EQ(forward.rz1[1], 30);
  EXPECT_EQ(forward.rx2[1], 96);
  EXPECT_EQ(forward.rz2[1], 50);
  EXPECT_EQ(drawn_edge(forward, 1), (DrawnEdge{{217, 196}, {416, 200}, 15}));

  const EdgeTable back = turned_model(angle_after("z"));
  EXPECT_EQ(back.rz1[16], -5);
  EXPECT_EQ(back.rz2[16], -5);
  EXPECT_EQ(drawn_edge(back, 16), (DrawnEdge{{470, 259}, {470, 159}, 6}));
}

// Depth -2 divided by 5 must give 0, not -1, so edge 2 starts at y 240 - 50 = 190. Its colour is
// still the dark 7, because that choice looks at the sign of the undivided depth.
TEST(Projection, SmallNegativeDepthTruncatesTowardZero) {
  const EdgeTable t = turned_model(angle_after("ZZZZ"));
  EXPECT_EQ(t.rz1[2], -2);
  EXPECT_EQ(t.rz2[2], -2);
  EXPECT_EQ(drawn_edge(t, 2), (DrawnEdge{{212, 190}, {212, 290}, 7}));
  EXPECT_EQ(drawn_edge(t, 1), (DrawnEdge{{212, 190}, {397, 205}, 15}));
  EXPECT_EQ(project(0, 0, -7), (ScreenPoint{320, 239}));
  EXPECT_EQ(project(-5, 3, 7), (ScreenPoint{315, 244}));
}

// Depth 0 does not count as negative: edge 13 with depths 0 and -3 keeps 14, while edge 24 with -3
// and -1 drops to 6.
TEST(EdgeColour, GroupsAndTheDarkVariant) {
  struct Case {
    int edge;
    std::int16_t depth1, depth2;
    int colour;
  };
  for (const Case& c :
       {Case{1, 5, 5, 15}, Case{12, -1, -1, 7}, Case{13, 0, -3, 14}, Case{24, -3, -1, 6},
        Case{25, -1, 0, 12}, Case{32, -9, -9, 4}, Case{40, 1, 1, 12}, Case{7, -4, 2, 15}}) {
    EXPECT_EQ(edge_colour(c.edge, c.depth1, c.depth2), c.colour) << "edge " << c.edge;
  }
}

// Each step rounds, so the path matters: three steps forward and one back do not land exactly on
// the value of two steps forward. Widening to double is exact and lets the literals pin down the
// very value.
TEST(Angle, AccumulatesInSinglePrecision) {
  EXPECT_EQ(angle_after("Z"), 0.100000001490116119384765625f);
  EXPECT_EQ(static_cast<double>(angle_after("ZZZZZZZZZZ")), 1.0000001192092896);
  EXPECT_EQ(static_cast<double>(angle_after(std::string(63, 'Z'))), 6.299996376037598);
  EXPECT_EQ(static_cast<double>(angle_after("ZZZz")), 0.20000001788139343);
  EXPECT_EQ(static_cast<double>(angle_after("ZZ")), 0.20000000298023224);
  EXPECT_EQ(angle_after("Zz"), 0.0f);
}

TEST(Projection, EveryAngleStaysClearOfTheFrameAndHint) {
  std::vector<float> angles;
  // Collects 64 angles, the start and 63 steps, which reach just past a full turn; the loop below
  // adds 3600 even divisions of the circle.
  for (float angle = 0; angles.size() <= 63; angle = step_angle(angle, Turn::forward)) {
    angles.push_back(angle);
  }
  for (int k = 0; k < 3600; ++k) {
    angles.push_back(static_cast<float>(k * 6.283185307179586 / 3600));
  }
  int lowest_x = 999, highest_x = -999, lowest_y = 999, highest_y = -999;
  for (float angle : angles) {
    const EdgeTable t = turned_model(angle);
    for (int edge = 1; edge <= t.edge_count; ++edge) {
      const DrawnEdge e = drawn_edge(t, edge);
      lowest_x = std::min({lowest_x, e.from.x, e.to.x});
      highest_x = std::max({highest_x, e.from.x, e.to.x});
      lowest_y = std::min({lowest_y, e.from.y, e.to.y});
      highest_y = std::max({highest_y, e.from.y, e.to.y});
    }
  }
  // The corner farthest from the axis has x 150 and z -70, a radius of about 165.5. Rounded to
  // 166, it gives x from 154 to 486 and, with y -80 and a depth shift of -33, the top at 127. The
  // bottom comes from box A: 240 + 50 + 108 / 5 = 311.
  EXPECT_GE(lowest_x, 154);
  EXPECT_LE(highest_x, 486);
  EXPECT_GE(lowest_y, 127);
  EXPECT_LE(highest_y, 311);
}

}  // namespace
}  // namespace wirebox
