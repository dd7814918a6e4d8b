// The colour picker run on the headless host, checked on the picture the user would see.
#include "colorpick/colorpick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/vga_data.h"
#include "testing/console_state.h"
#include "testing/screen.h"

namespace colorpick {
namespace {

using pc::KeyStroke;
using pc::Picture;
using testing::kNotText;

// The white text of count cells of a row of the 40x25 grid, row and column counted from 0 as the
// video BIOS writes them; a cell that shows anything but a white glyph on black reads as kNotText.
std::string row_text(const pc::Picture& p, int row, int column = 0, int count = 40) {
  return testing::read_text(p, row + 1, column + 1, count, 0xFFFFFF);
}

// The colour a palette entry shows in the default palette of the 256-colour mode.
std::uint32_t default_colour(int entry) {
  const auto* rgb = &pc::kDefaultPalette256[static_cast<std::size_t>(entry * 3)];
  return pc::to_rgb({rgb[0], rgb[1], rgb[2]});
}

constexpr std::int64_t kKeySpacing = 2 * pc::kCyclesPerTick;

const pc::KeyStroke kLeft = pc::extended_key(pc::scan::kLeft);
const pc::KeyStroke kRight = pc::extended_key(pc::scan::kRight);
const pc::KeyStroke kHome = pc::extended_key(pc::scan::kHome);
const pc::KeyStroke kEnd = pc::extended_key(pc::scan::kEnd);
const pc::KeyStroke kPageUp = pc::extended_key(pc::scan::kPageUp);
const pc::KeyStroke kPageDown = pc::extended_key(pc::scan::kPageDown);
const pc::KeyStroke kTab = pc::char_key(9);
const pc::KeyStroke kBackspace = pc::char_key(8);
const pc::KeyStroke kEsc = pc::char_key(27);

// Keys that bring the marker from the start to an entry without wrapping.
std::vector<pc::KeyStroke> keys_to(int entry) {
  std::vector<pc::KeyStroke> keys{kHome};
  keys.insert(keys.end(), static_cast<std::size_t>(entry / 72), kPageUp);
  keys.insert(keys.end(), static_cast<std::size_t>(entry % 72), kRight);
  return keys;
}

struct Session {
  // What the picker shows while it waits: [0] after the setup keys, [i] after keys[i - 1].
  std::vector<pc::Picture> pictures;
  console::RunResult result;
};

// Runs the picker with the setup keys typed quickly at start (more than the keyboard buffer
// holds at once, so one every 1/64 tick) and the other keys one every two ticks. It runs until
// Esc or until the time after the last key is used up.
Session run_picker(const std::vector<pc::KeyStroke>& setup,
                   const std::vector<pc::KeyStroke>& keys = {}) {
  constexpr std::int64_t kSetupSpacing = pc::kCyclesPerTick / 64;
  host::headless::HeadlessHost host;
  for (std::size_t i = 0; i < setup.size(); ++i) {
    host.press(setup[i], static_cast<std::int64_t>(i) * kSetupSpacing);
  }
  EXPECT_LT(static_cast<std::int64_t>(setup.size()) * kSetupSpacing, kKeySpacing);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host.press(keys[i], static_cast<std::int64_t>(i + 1) * kKeySpacing);
  }
  host.time_budget_cycles = static_cast<std::int64_t>(keys.size() + 1) * kKeySpacing;
  Session session;
  host.on_wait = [&session](const pc::Display& d, std::int64_t now) {
    // The last wait before the next key shows the state after the keys before it.
    const auto window = static_cast<std::size_t>(now / kKeySpacing);
    if (window >= session.pictures.size()) {
      session.pictures.push_back(pc::render(d, 0));
    } else {
      session.pictures.back() = pc::render(d, 0);
    }
  };
  session.result = host.run(run_colorpick);
  return session;
}

pc::Picture picture_after(const std::vector<pc::KeyStroke>& setup) {
  Session session = run_picker(setup);
  EXPECT_FALSE(session.result.ended);
  EXPECT_EQ(session.pictures.size(), 1u);
  return session.pictures.empty() ? pc::Picture{} : session.pictures.back();
}

// The entry the white marker pixel of a pixel row points at; -1 unless exactly one is lit.
int marker_entry(const pc::Picture& p, int y) {
  int entry = -1;
  for (int x = 1; x <= 256; ++x) {
    if (p.at(x, y) == 0xFFFFFF) {
      if (entry >= 0) {
        return -1;
      }
      entry = x - 1;
    } else if (p.at(x, y) != 0) {
      return -1;
    }
  }
  return entry;
}

// The first six cells of a band's text row: band colour, then " <entry>" on black cells.
std::string band_label(int entry) {
  const std::string band = default_colour(entry) == 0 ? " " : kNotText;
  const std::string number = std::string(" ") + std::to_string(entry);
  std::string label = band + number;
  for (std::size_t cell = 1 + number.size(); cell < 6; ++cell) {
    label += band;
  }
  return label;
}

bool band_is_black(const pc::Picture& p, int top) {
  for (int y = top; y < top + 24; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (p.at(x, y) != 0) {
        return false;
      }
    }
  }
  return true;
}

void expect_band(const pc::Picture& p, int band, int entry) {
  const int top = 96 + 24 * band;
  EXPECT_EQ(p.at(0, top), default_colour(entry)) << "band " << band;
  EXPECT_EQ(p.at(319, top + 23), default_colour(entry)) << "band " << band;
  EXPECT_EQ(p.at(100, top + 10), default_colour(entry)) << "band " << band;
  EXPECT_EQ(row_text(p, 13 + 3 * band, 0, 6), band_label(entry)) << "band " << band;
}

void expect_current(const pc::Picture& p, int entry) {
  EXPECT_EQ(marker_entry(p, 1), entry);
  EXPECT_EQ(marker_entry(p, 30), entry);
  expect_band(p, 1, entry);
}

// Text row 6 as the picker shows the values of an entry: green, blue, red.
std::string value_line(int green, int blue, int red) {
  auto entry = [](const char* name, int value, int width) {
    std::string text = std::string(name) + " = " + std::to_string(value) + " ";
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
  };
  return std::string(" ") + entry("G", green, 10) + entry("B", blue, 10) + entry("R", red, 19);
}

TEST(Colorpick, StartPictureShowsSpectrumMarkerAtEntryZeroAndTheTitle) {
  const pc::Picture p = picture_after({});
  ASSERT_EQ(p.width, 320);
  for (const auto& [x, y] : {std::pair{0, 0}, {257, 0}, {0, 31}, {257, 31}, {0, 15}, {257, 15}}) {
    EXPECT_EQ(p.at(x, y), default_colour(7)) << x << "," << y;
  }
  EXPECT_EQ(p.at(258, 0), 0u);
  EXPECT_EQ(p.at(0, 32), 0u);
  for (int x = 1; x <= 256; ++x) {
    ASSERT_EQ(p.at(x, 2), default_colour(x - 1)) << x;
    ASSERT_EQ(p.at(x, 29), default_colour(x - 1)) << x;
  }
  expect_current(p, 0);
  EXPECT_EQ(row_text(p, 6), value_line(0, 0, 0));
  EXPECT_TRUE(band_is_black(p, 96));
  EXPECT_TRUE(band_is_black(p, 144));
  EXPECT_EQ(row_text(p, 23), "Bitte Farben auswählen     1/2-markieren");
  EXPECT_EQ(row_text(p, 24), std::string(40, ' '));
}

TEST(Colorpick, KeysMoveTheMarkerAndWrapBy255) {
  const struct {
    int from;
    pc::KeyStroke key;
    int to;
  } cases[] = {
      {255, kRight, 0},     {0, kLeft, 255},      {100, kHome, 0},       {3, kEnd, 255},
      {250, kTab, 19},      {255, kTab, 24},      {10, kBackspace, 241}, {0, kBackspace, 231},
      {200, kPageUp, 17},   {50, kPageDown, 233}, {0, kPageDown, 183},   {30, kTab, 54},
      {100, kPageDown, 28}, {5, kRight, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << " to " << c.to);
    const Session s = run_picker(keys_to(c.from), {c.key});
    ASSERT_EQ(s.pictures.size(), 2u);
    expect_current(s.pictures[0], c.from);
    expect_current(s.pictures[1], c.to);
  }
}

TEST(Colorpick, MarkedBandsKeepTheirEntryWhileTheMarkerMoves) {
  const Session s =
      run_picker(keys_to(40), {pc::char_key('1'), kRight, pc::char_key('2'), kRight, kRight});
  ASSERT_EQ(s.pictures.size(), 6u);
  EXPECT_TRUE(band_is_black(s.pictures[0], 96));
  expect_band(s.pictures[1], 0, 40);
  expect_current(s.pictures[1], 40);
  expect_band(s.pictures[2], 0, 40);
  expect_current(s.pictures[2], 41);
  EXPECT_TRUE(band_is_black(s.pictures[2], 144));
  const pc::Picture& last = s.pictures[5];
  expect_band(last, 0, 40);
  expect_band(last, 2, 41);
  expect_current(last, 43);
  // The picker only reads the palette.
  pc::Display expected;
  pc::load_default_palette_256(expected);
  EXPECT_EQ(::testing::console_display().dac, expected.dac);
}

TEST(Colorpick, KeysOutsideTheTableChangeNothing) {
  const Session s =
      run_picker(keys_to(77), {pc::char_key('x'), pc::extended_key(pc::scan::kF1),
                               pc::extended_key(pc::scan::kUp), pc::char_key(13), pc::char_key(0)});
  ASSERT_EQ(s.pictures.size(), 6u);
  expect_current(s.pictures[0], 77);
  for (std::size_t i = 1; i < s.pictures.size(); ++i) {
    EXPECT_EQ(s.pictures[i].pixels, s.pictures[0].pixels) << "after key " << i;
  }
}

TEST(Colorpick, ShorterNumbersLeaveNoStaleDigits) {
  // Entry 41 is (63, 16, 0); Backspace goes to entry 17, (5, 5, 5).
  const Session values = run_picker(keys_to(41), {kBackspace});
  ASSERT_EQ(values.pictures.size(), 2u);
  EXPECT_EQ(row_text(values.pictures[0], 6), value_line(16, 0, 63));
  EXPECT_EQ(row_text(values.pictures[1], 6), value_line(5, 5, 5));

  const Session band = run_picker(keys_to(100), {kLeft});
  ASSERT_EQ(band.pictures.size(), 2u);
  EXPECT_EQ(row_text(band.pictures[0], 16, 0, 6), kNotText + " 100" + kNotText);
  EXPECT_EQ(row_text(band.pictures[1], 16, 0, 6), kNotText + " 99" + kNotText + kNotText);
}

TEST(Colorpick, ValuesAreThoseOfTheDefaultPalette) {
  for (const int entry : {7, 42, 57, 100, 130, 200, 247, 250}) {
    const pc::Picture p = picture_after(keys_to(entry));
    const auto* rgb = &pc::kDefaultPalette256[static_cast<std::size_t>(entry * 3)];
    EXPECT_EQ(row_text(p, 6), value_line(rgb[1], rgb[2], rgb[0])) << entry;
    expect_current(p, entry);
  }
}

TEST(Colorpick, EscLeavesAClearedTextScreen) {
  for (const auto& before : {std::vector<pc::KeyStroke>{}, {pc::char_key('1'), kTab, kEnd}}) {
    host::headless::HeadlessHost host;
    for (const pc::KeyStroke key : before) {
      host.press(key);
    }
    host.press(kEsc);
    const console::RunResult result = host.run(run_colorpick);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    const pc::Display& d = host.display();
    EXPECT_EQ(d.mode, pc::DisplayMode::text_80x25);
    for (const pc::Cell& cell : d.cells) {
      ASSERT_EQ(cell, (pc::Cell{' ', 7}));
    }
    const pc::Picture p = pc::render(d, 0);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), 0u),
              static_cast<std::ptrdiff_t>(p.pixels.size()));
  }
}

}  // namespace
}  // namespace colorpick
