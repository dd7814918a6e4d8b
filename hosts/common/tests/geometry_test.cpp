// The window's geometry (4:3 frame, scaled change areas) and the host clock's conversions.
#include "hosts/common/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "hosts/common/clock.h"

namespace host {

void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

namespace {

TEST(Geometry, FrameIsTheLargestCentred4By3Rectangle) {
  EXPECT_EQ(fit_4_by_3(960, 720), (Rect{0, 0, 960, 720}));
  EXPECT_EQ(fit_4_by_3(1920, 1080), (Rect{240, 0, 1440, 1080}));  // bars left and right
  EXPECT_EQ(fit_4_by_3(800, 1000), (Rect{0, 200, 800, 600}));     // bars above and below
  EXPECT_EQ(fit_4_by_3(641, 480), (Rect{0, 0, 640, 480}));
}

TEST(Geometry, BarsAndTheBoxCoverTheAreaOnce) {
  for (const auto& [width, height] : {std::pair{960, 720}, {1920, 1080}, {800, 1000}, {641, 481}}) {
    const Rect box = fit_4_by_3(width, height);
    std::vector<int> covered(static_cast<std::size_t>(width * height), 0);
    std::vector<Rect> rects = bars_around(box, width, height);
    rects.push_back(box);
    for (const Rect& r : rects) {
      ASSERT_GT(r.width, 0);
      ASSERT_GT(r.height, 0);
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
          ++covered[static_cast<std::size_t>(y * width + x)];
        }
      }
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), width * height)
        << width << "x" << height;
  }
}

pc::Picture blank(int width, int height) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width * height), 0);
  return p;
}

TEST(Geometry, NearbyRectsAreJoinedWhereTheyAddFewPixels) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    long long extra;
    std::vector<Rect> joined;
  };
  const Case cases[] = {
      {"side by side", {{0, 0, 8, 8}, {8, 0, 8, 8}}, 0, {{0, 0, 16, 8}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 50, {{0, 0, 15, 15}}},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 3, 3}}, 0, {{0, 0, 10, 10}}},
      {"a gap worth less", {{0, 0, 8, 8}, {12, 0, 8, 8}}, 32, {{0, 0, 20, 8}}},
      {"a gap worth more", {{0, 0, 8, 8}, {12, 0, 8, 8}}, 31, {{0, 0, 8, 8}, {12, 0, 8, 8}}},
      // a diagonal: each step adds two empty tiles, the whole of it far more
      {"a diagonal",
       {{0, 0, 8, 8}, {8, 8, 8, 8}, {16, 16, 8, 8}, {24, 24, 8, 8}},
       128,
       {{0, 0, 16, 16}, {16, 16, 16, 16}}},
      // two grown rects that only reach each other once grown are joined in a later round
      {"joined in turn",
       {{0, 0, 8, 8}, {40, 0, 8, 8}, {8, 0, 8, 8}, {32, 0, 8, 8}, {16, 0, 16, 8}},
       0,
       {{0, 0, 48, 8}}},
      {"far apart", {{0, 0, 8, 8}, {100, 100, 8, 8}}, 1000, {{0, 0, 8, 8}, {100, 100, 8, 8}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_nearby(c.rects, c.extra), c.joined) << c.what;
  }
}

TEST(Geometry, ChangedTilesAreJoinedIntoRuns) {
  constexpr int t = pc::Picture::kTileSize;
  pc::Picture picture =
      blank(6 * t + 4, 2 * t + 8);  // 7 x 3 tiles, the last column and row smaller
  picture.changed_tiles.assign(21, 0);
  EXPECT_TRUE(changed_tile_areas(picture).empty());
  const auto mark = [&](int tx, int ty) { picture.changed_tiles[ty * 7 + tx] = 1; };
  mark(1, 0);
  mark(2, 0);  // a run of two tiles ...
  mark(1, 1);
  mark(2, 1);  // ... continued below
  mark(6, 0);  // the last, narrower column
  mark(4, 2);  // the last, lower row
  EXPECT_EQ(changed_tile_areas(picture),
            (std::vector<Rect>{{6 * t, 0, 4, t}, {t, 0, 2 * t, 2 * t}, {4 * t, 2 * t, t, 8}}));
  picture.changed_tiles.clear();
  EXPECT_EQ(changed_tile_areas(picture), (std::vector<Rect>{{0, 0, 6 * t + 4, 2 * t + 8}}));
}

TEST(Geometry, ChangedQuartersOfTilesAreJoinedIntoRunsAcrossTiles) {
  constexpr int t = pc::Picture::kTileSize;
  constexpr int q = pc::Picture::kQuarterSize;
  pc::Picture picture = blank(6 * t + 4, 3 * t);  // 7 x 3 tiles, the last column half a tile
  picture.changed_tiles.assign(21, 0);
  EXPECT_TRUE(changed_quarter_areas(picture).empty());
  const auto mark = [&](int tx, int ty, std::uint8_t quarters) {
    picture.changed_tiles[ty * 7 + tx] = quarters;
  };
  mark(1, 0, 0b1010);  // the right half of one tile and the left half of the next, all the way
  mark(2, 0, 0b0101);  // down the tiles: one run of two quarters, two quarter rows high
  mark(4, 1, 0b0100);  // a bottom left quarter alone
  mark(6, 2, pc::Picture::kWholeTile);  // the narrow last column: one quarter across
  EXPECT_EQ(changed_quarter_areas(picture),
            (std::vector<Rect>{{t + q, 0, t, t}, {4 * t, t + q, q, q}, {6 * t, 2 * t, 4, t}}));
  picture.changed_tiles.clear();
  EXPECT_EQ(changed_quarter_areas(picture), (std::vector<Rect>{{0, 0, 6 * t + 4, 3 * t}}));
}

TEST(Geometry, TheFirstWindowIsAWholeMultipleOf320By240ThatFitsTheScreen) {
  EXPECT_EQ(initial_window_size(1280, 1024), (Size{960, 720}));
  EXPECT_EQ(initial_window_size(1920, 1050), (Size{960, 720}));
  EXPECT_EQ(initial_window_size(2560, 1440), (Size{1600, 1200}));
  EXPECT_EQ(initial_window_size(2560, 1410), (Size{1280, 960}));  // 85% of 1410 is 1198
  EXPECT_EQ(initial_window_size(3840, 2160), (Size{2240, 1680}));
  EXPECT_EQ(initial_window_size(800, 600), (Size{640, 480}));
  EXPECT_EQ(initial_window_size(640, 480), (Size{544, 408}));  // 85% of the screen, at 4:3
  EXPECT_EQ(initial_window_size(300, 200), kMinimumWindowSize);
}

TEST(Geometry, ChangedAreasArePerBandFromFirstToLastChangedColumn) {
  pc::Picture picture = blank(720, 400);
  picture.changed.assign(400, pc::Picture::Span{});
  EXPECT_TRUE(changed_areas(picture, 16).empty());
  picture.changed[20] = {9, 9};      // band 1
  picture.changed[30] = {700, 700};  // band 1 again, further right and down
  picture.changed[399] = {0, 0};     // last band, first column
  const std::vector<Rect> areas = changed_areas(picture, 16);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0], (Rect{9, 16, 692, 16}));
  EXPECT_EQ(areas[1], (Rect{0, 384, 1, 16}));
  // a picture without change marks is new everywhere
  EXPECT_EQ(changed_areas(blank(720, 400), 16), (std::vector<Rect>{{0, 0, 720, 400}}));
}

TEST(Geometry, ScaledAreasTileTheFrameWithoutGapsOrOverlaps) {
  // 640x200 lines are doubled in a 960x720 frame: 200 rows to 720 means 3.6 window rows each.
  const Rect frame{100, 50, 960, 720};
  int next_y = frame.y;
  for (int band = 0; band < 200; band += 16) {
    const Rect out = scaled_area({0, band, 640, std::min(16, 200 - band)}, 640, 200, frame);
    EXPECT_EQ(out.y, next_y) << "band " << band;
    EXPECT_EQ(out.x, frame.x);
    EXPECT_EQ(out.width, frame.width);
    next_y = out.y + out.height;
  }
  EXPECT_EQ(next_y, frame.y + frame.height);
  // one picture pixel covers the window pixels whose centres fall on it
  EXPECT_EQ(scaled_area({1, 1, 1, 1}, 720, 400, {0, 0, 960, 720}), (Rect{1, 2, 2, 2}));
}

TEST(HostClock, ConversionsRoundTowardsNeverWakingEarly) {
  EXPECT_EQ(cycles_from_nanos(kNanosPerSecond), pc::kPitHz);
  EXPECT_EQ(nanos_from_cycles(pc::kPitHz), kNanosPerSecond);
  // 65536 cycles of 1193182 a second are 54925401.8 ns
  EXPECT_EQ(cycles_from_nanos(54'925'401), pc::kCyclesPerTick - 1);
  EXPECT_EQ(cycles_from_nanos(54'925'402), pc::kCyclesPerTick);
  EXPECT_EQ(nanos_from_cycles(pc::kCyclesPerTick), 54'925'402);
  for (const std::int64_t cycles : {1LL, 2047LL, 65535LL, 86400LL * pc::kPitHz, 1LL << 50}) {
    const std::int64_t ns = nanos_from_cycles(cycles);
    EXPECT_GE(cycles_from_nanos(ns), cycles) << cycles;
    EXPECT_LT(cycles_from_nanos(ns - 1), cycles) << cycles;
  }
  EXPECT_EQ(refreshes_from_nanos(kNanosPerSecond), 70u);
  EXPECT_EQ(refreshes_from_nanos(100 * 3600 * kNanosPerSecond), 70u * 360000u);
}

}  // namespace
}  // namespace host
