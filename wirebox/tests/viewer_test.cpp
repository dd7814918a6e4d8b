// The viewer run on the headless host: the pictures it shows for key scripts, the hint, the end.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "testing/console_state.h"
#include "testing/screen.h"
#include "wirebox/wirebox.h"

namespace wirebox {
namespace {

using pc::Display;
using pc::KeyStroke;
using testing::read_text;

constexpr pc::KeyStroke kEsc = pc::char_key(27);

struct ViewerRun {
  console::RunResult result;
  std::vector<pc::Display> pictures;  // what the screen showed at each wait for a key
};

// Runs the viewer with the keys typed the given time apart; all at start by default (those the
// keyboard buffer cannot hold yet wait their turn).
ViewerRun run_with_keys(const std::vector<pc::KeyStroke>& keys, std::int64_t spacing_cycles = 0) {
  host::headless::HeadlessHost host;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host.press(keys[i], static_cast<std::int64_t>(i) * spacing_cycles);
  }
  ViewerRun run;
  host.on_wait = [&run](const pc::Display& d, std::int64_t) { run.pictures.push_back(d); };
  run.result = host.run(run_wirebox);
  return run;
}

std::vector<pc::KeyStroke> typed(std::string_view text) {
  std::vector<pc::KeyStroke> keys;
  for (char c : text) {
    keys.push_back(pc::char_key(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

// How many of the 12 pixels of a radius-2 marker ring around the point show the marker colour.
int marker_pixels(const pc::Display& d, int x, int y) {
  constexpr std::array<std::array<int, 2>, 12> ring = {{{0, 2},
                                                        {0, -2},
                                                        {1, 2},
                                                        {-1, 2},
                                                        {1, -2},
                                                        {-1, -2},
                                                        {2, 1},
                                                        {2, -1},
                                                        {-2, 1},
                                                        {-2, -1},
                                                        {2, 0},
                                                        {-2, 0}}};
  int count = 0;
  for (const auto& [dx, dy] : ring) {
    count += d.pixel(x + dx, y + dy) == 9 ? 1 : 0;
  }
  return count;
}

// Lines drawn after a marker cover a few of its pixels; most of the ring stays.
bool has_marker(const pc::Display& d, int x, int y) { return marker_pixels(d, x, y) >= 6; }

TEST(Viewer, FirstPicture) {
  const ViewerRun run = run_with_keys({});
  ASSERT_EQ(run.pictures.size(), 1u);
  const pc::Display& d = run.pictures[0];
  EXPECT_EQ(d.mode, pc::DisplayMode::graphics_640x480);
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(d.pixel(x, 0), 15);
    ASSERT_EQ(d.pixel(x, 479), 15);
  }
  for (int y = 0; y < 480; ++y) {
    ASSERT_EQ(d.pixel(0, y), 15);
    ASSERT_EQ(d.pixel(639, y), 15);
  }
  EXPECT_EQ(d.pixel(1, 1), 0);
  EXPECT_EQ(d.pixel(320, 240), 15);  // centre dot
  // Inner points of edges 1, 5, 13, 17, 25 and 29.
  EXPECT_EQ(d.pixel(320, 198), 15);
  EXPECT_EQ(d.pixel(320, 182), 7);
  EXPECT_EQ(d.pixel(370, 162), 14);
  EXPECT_EQ(d.pixel(370, 146), 6);
  EXPECT_EQ(d.pixel(245, 164), 4);
  EXPECT_EQ(d.pixel(245, 180), 12);
  // Each marker covers the end of its own line (edge 9, the only edge to end at 220,198, passes
  // 220,196); a later edge covers earlier markers (edge 32 leaves the corner 420,198 through the
  // marker pixel 422,197).
  EXPECT_EQ(d.pixel(220, 196), 9);
  EXPECT_EQ(d.pixel(422, 197), 12);
  // Every corner but box A's (-100, -50, -40) ends some edge and carries a marker.
  for (const auto& [xs, ys, zs] :
       {std::array<std::array<int, 2>, 3>{{{-100, 100}, {-50, 50}, {-40, 40}}},
        std::array<std::array<int, 2>, 3>{{{-50, 150}, {-80, 20}, {-70, 10}}}}) {
    for (int x : xs) {
      for (int y : ys) {
        for (int z : zs) {
          const int count = marker_pixels(d, 320 + x, 240 + y + z / 5);
          if (x == -100 && y == -50 && z == -40) {
            EXPECT_EQ(count, 0) << "unmarked corner";
          } else {
            EXPECT_GE(count, 6) << "corner " << x << "," << y << "," << z;
          }
        }
      }
    }
  }
}

TEST(Viewer, KeysTurnTheModel) {
  // Edge 1's far end (100, -50, 40) after one Z, then where one z from the start puts edge 16.
  const ViewerRun run = run_with_keys(typed("Zzz"));
  ASSERT_EQ(run.pictures.size(), 4u);
  EXPECT_FALSE(has_marker(run.pictures[0], 416, 200));
  EXPECT_TRUE(has_marker(run.pictures[1], 416, 200));
  EXPECT_EQ(run.pictures[1].pixel(316, 198), 15);  // inside edge 1, (217,196)-(416,200)
  EXPECT_EQ(run.pictures[2].pixels, run.pictures[0].pixels);
  for (int y = 160; y < 259; y += 7) {
    EXPECT_EQ(run.pictures[3].pixel(470, y), 6) << "edge 16 at y " << y;
  }
}

TEST(Viewer, FourStepsDarkenEdgeTwo) {
  const ViewerRun run = run_with_keys(typed("ZZZZ"));
  ASSERT_EQ(run.pictures.size(), 5u);
  const pc::Display& d = run.pictures[4];
  EXPECT_EQ(d.pixel(212, 240), 7);
  EXPECT_TRUE(has_marker(d, 212, 290));
  EXPECT_TRUE(has_marker(d, 397, 205));
}

TEST(Viewer, FullTurnStaysInsideTheFrameAndOffTheHintRow) {
  const ViewerRun run = run_with_keys(typed(std::string(63, 'Z')), pc::kCyclesPerTick);
  ASSERT_EQ(run.pictures.size(), 64u);
  for (const pc::Display& d : run.pictures) {
    for (int y = 1; y < 479; ++y) {
      for (int x = 1; x < 639; ++x) {
        const bool inside = x >= 152 && x <= 488 && y >= 125 && y <= 313;
        ASSERT_TRUE(inside || d.pixel(x, y) == 0) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(Viewer, OtherKeysShowTheHintAndTheNextKeyOnlyDismissesIt) {
  const std::vector<pc::KeyStroke> others = {pc::char_key('a'),
                                             pc::char_key('5'),
                                             pc::char_key(13),
                                             pc::char_key(' '),
                                             pc::extended_key(pc::scan::kUp),
                                             pc::extended_key(pc::scan::kF1)};
  const std::vector<pc::KeyStroke> dismissals = {kEsc, pc::char_key('z'), pc::char_key('Z')};
  for (std::size_t k = 0; k < others.size(); ++k) {
    const pc::KeyStroke dismissal = dismissals[k % dismissals.size()];
    const ViewerRun run = run_with_keys({others[k], dismissal});
    SCOPED_TRACE("key " + std::to_string(k));
    EXPECT_FALSE(run.result.ended);
    ASSERT_EQ(run.pictures.size(), 3u);
    // The hint in colour 15 on black, and nothing after it.
    EXPECT_EQ(read_text(run.pictures[1], 2, 3, 23, 15), "Press [z] and Shift+[Z]");
    EXPECT_EQ(read_text(run.pictures[1], 2, 26, 1), " ");
    EXPECT_EQ(run.pictures[2].pixels, run.pictures[0].pixels);
  }
}

TEST(Viewer, EscEndsInTextMode) {
  const ViewerRun run = run_with_keys({pc::char_key('Z'), kEsc, pc::char_key('Z')});
  EXPECT_TRUE(run.result.ended);
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(::testing::console_records().screen_mode, 0);
  EXPECT_EQ(::testing::console_display().mode, pc::DisplayMode::text_80x25);
  EXPECT_FALSE(::testing::console_keys().empty());  // the Z after Esc is left unread
}

TEST(Viewer, LoadingErrorReportsInTextMode) {
  host::headless::HeadlessHost host;
  const console::RunResult result = host.run([] { run_viewer("3\r1,2,3,4,5,6\r\x1a"); });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(host.display().mode, pc::DisplayMode::text_80x25);
  EXPECT_EQ(testing::row_text(host.display(), 2).rfind("Error 4", 0), 0u);
}

}  // namespace
}  // namespace wirebox
