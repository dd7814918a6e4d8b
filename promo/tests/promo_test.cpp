// Both editions run through the headless host; everything is read back from the picture.
#include "promo/promo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "hosts/headless/headless_host.h"
#include "testing/console_state.h"
#include "testing/screen.h"

using testing::coloured_text;

namespace {

using Look = std::function<void(int frame, const pc::Display&, std::int64_t now)>;

// Runs a program and calls look at every animation frame (numbered from 1), while the frame is
// shown and the program waits for the next tick.
console::RunResult run_frames(void (*program)(), host::headless::HeadlessHost& host,
                              const Look& look) {
  int frame = 0;
  host.on_wait = [&](const pc::Display& d, std::int64_t now) {
    if (d.mode == pc::DisplayMode::graphics_640x200) {
      look(++frame, d, now);
    }
  };
  return host.run(program);
}

std::int64_t ticks(double n) { return static_cast<std::int64_t>(n * pc::kCyclesPerTick); }

using Page = std::vector<std::string>;

Page text_box(const pc::Display& d) {
  Page rows;
  for (int row = 8; row <= 23; ++row) {
    rows.push_back(coloured_text(d, row, 3, 78));
  }
  return rows;
}

// The three pages as they must show: "{X}" where the text colour becomes X.
const Page kPages[3] = {
    {"{F}Yea! We are {E}r{A}u{B}l{9}i{D}n{C}g{F}! Das oberphatteste {B}DisKmAg {F}aLleR zEiteN. "
     "hier und jetzt,",
     "{F}life auf der {A}Kestrune 2001 {F}in Varn.", "",
     "{F}Der Name ist Programm - oder besser gesagt, {7}der Name tut nichts zur Sache.",
     "{F}Was erwartet man schon von einem Ding, das sich selbst {E}Fendrak {F}nennt?", "",
     "{C}Blut, Gemetzel und Gedärme{F}?",
     "{2}Oder Bäume, Büsche und {E}L{8}e{E}o{8}p{E}a{8}r{E}d{8}e{E}n{F}?",
     "{3}odEr vieLeiCht megascenigen {F}a{B}s{3}cii-kram{F}?", "",
     "{F}Wir - also die Macher des Fendrak's - sind die letzten die wissen, was ihr", "{F}wollt.",
     "", "{6}Schwaber, saber, suck, ...", "",
     "{3}Schluss damit! Schluss mit dem Rumjamern, labern und heulen."},
    {"{E}Mach was, du Idiot!", "", "{F}Du Idiot von einem selbsternannten Redakteur.", "",
     "{D}Trelvo{F}? Oh mann, was für ein bescheuertes Nick.", "",
     "{F}Kann den mal jemand zur Vernunft bringen?", "", "{F}...", "", "", "", "", "", "",
     "{1}Und kann mal jemand diese bescheuerte {9}Animation {1}abschalten?"},
    {"{F}Danke...", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
};

struct EditionCase {
  const char* name;
  void (*program)();
  std::string title_row;
  pc::Rgb6 colour_2;
};

const EditionCase kEditions[] = {
    {"promo",
     promo::run_promo,
     "  {F}Fendrak #4.50013" + std::string(42, ' ') + "Oxa3.1 Beta Spezial",
     {5, 30, 5}},
    {"promofest",
     promo::run_promofest,
     "  {F}Fendrak #4.99973" + std::string(39, ' ') + "Kestrune 2001 Spezial",
     {0, 42, 0}},
};

TEST(Promo, EveryPageShowsTheTableInBothEditions) {
  for (const EditionCase& edition : kEditions) {
    host::headless::HeadlessHost host;
    const std::int64_t key_times[] = {ticks(10.5), ticks(20.5), ticks(30.5)};
    host.press(pc::char_key(' '), key_times[0]);
    host.press(pc::char_key(' '), key_times[1]);
    host.press(pc::char_key(27), key_times[2]);
    std::map<int, Page> shown;  // by the number of keys pressed before the frame
    const console::RunResult result =
        run_frames(edition.program, host, [&](int, const pc::Display& d, auto now) {
          shown[static_cast<int>(std::count_if(std::begin(key_times), std::end(key_times),
                                               [&](std::int64_t t) { return t < now; }))] =
              text_box(d);
        });
    EXPECT_TRUE(result.ended) << edition.name;
    for (int page = 0; page < 3; ++page) {
      EXPECT_EQ(shown[page], kPages[page]) << edition.name << " page " << page + 1;
    }
  }
}

// Rows of one column of the picture as hex digits, with '*' where the animation moves.
std::string column_profile(const pc::Display& d, int x) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int y = 0; y < 200; ++y) {
    const bool animated = (y >= 25 && y <= 45) || (y >= 190 && y <= 194);
    out.push_back(animated ? '*' : kDigits[d.pixel(x, y)]);
  }
  return out;
}

std::string bands(std::initializer_list<std::pair<int, char>> runs) {
  std::string out;
  for (auto [count, c] : runs) {
    out.append(static_cast<std::size_t>(count), c);
  }
  return out;
}

TEST(Promo, LayoutTitlesAndColourTwoPerEdition) {
  const std::string layout = bands({{5, '2'},
                                    {1, 'A'},
                                    {11, '0'},
                                    {1, 'A'},
                                    {7, '2'},
                                    {21, '*'},
                                    {7, '2'},
                                    {1, 'A'},
                                    {131, '0'},
                                    {1, 'A'},
                                    {4, '2'},
                                    {5, '*'},
                                    {5, '2'}});
  for (const EditionCase& edition : kEditions) {
    host::headless::HeadlessHost host;
    host.time_budget_cycles = ticks(12.5);
    std::string title, profile_left, profile_right;
    pc::Rgb6 colour_2{};
    run_frames(edition.program, host, [&](int frame, const pc::Display& d, auto) {
      if (frame == 11) {
        title = coloured_text(d, 2);
        profile_left = column_profile(d, 0);
        profile_right = column_profile(d, 639);
        colour_2 = d.colour_of(2);
      }
    });
    EXPECT_EQ(title, edition.title_row) << edition.name;
    EXPECT_EQ(profile_left, layout) << edition.name;
    EXPECT_EQ(profile_right, layout) << edition.name;
    EXPECT_EQ(colour_2, edition.colour_2) << edition.name;
  }
}

// Pages by the first row they show.
int page_top_shown(const pc::Display& d) {
  const std::string first = coloured_text(d, 8, 3, 78);
  if (first == kPages[0][0]) {
    return 0;
  }
  if (first == kPages[1][0]) {
    return 16;
  }
  return first == kPages[2][0] ? 32 : -1;
}

TEST(Promo, KeysTurnPagesAndEveryKeyRedrawsOnce) {
  constexpr std::uint8_t kBackspace = 8, kEnter = 13, kSpace = ' ';
  const std::pair<pc::KeyStroke, int> steps[] = {
      {pc::char_key(kBackspace), 0},
      {pc::extended_key(pc::scan::kPageUp), 0},
      {pc::extended_key(pc::scan::kUp), 0},
      {pc::extended_key(pc::scan::kLeft), 0},
      {pc::char_key(kSpace), 16},
      {pc::char_key(kEnter), 32},
      {pc::extended_key(pc::scan::kPageDown), 32},
      {pc::extended_key(pc::scan::kDown), 32},
      {pc::extended_key(pc::scan::kRight), 32},
      {pc::extended_key(pc::scan::kLeft), 16},
      {pc::extended_key(pc::scan::kUp), 0},
      {pc::extended_key(pc::scan::kRight), 16},
      {pc::extended_key(pc::scan::kDown), 32},
      {pc::char_key(kBackspace), 16},
      {pc::extended_key(pc::scan::kPageUp), 0},
      {pc::extended_key(pc::scan::kPageDown), 16},
      {pc::extended_key(pc::scan::kEnd), 32},
      {pc::extended_key(pc::scan::kHome), 0},
      {pc::char_key('x'), 0},
      {pc::extended_key(pc::scan::kF1), 0},
      {pc::extended_key(pc::scan::kEnd), 32},
      {pc::char_key('q'), 32},
  };
  constexpr int kCount = static_cast<int>(std::size(steps));
  host::headless::HeadlessHost host;
  for (int i = 0; i < kCount; ++i) {
    host.press(steps[i].first, ticks(4 * i + 4.5));
  }
  host.press(pc::char_key(27), ticks(4 * kCount + 4.5));
  std::vector<int> page(kCount + 1, -1);
  std::vector<int> redraws(kCount + 1, 0);
  run_frames(promo::run_promo, host, [&](int frame, const pc::Display& d, std::int64_t now) {
    const int slot =
        static_cast<int>(std::min<std::int64_t>((now - ticks(0.5)) / ticks(4), kCount));
    page[slot] = page_top_shown(d);
    // A mark left in the text box (row 23, column 78, blank on every page) by the previous frame
    // is gone only if the page was redrawn.
    std::uint8_t& mark = ::testing::console_display().pixel(620, 180);
    if (frame > 1 && mark != 5) {
      ++redraws[slot];
    }
    mark = 5;
  });
  EXPECT_EQ(page[0], 0);
  EXPECT_EQ(redraws[0], 0) << "frames alone never redraw the page";
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(page[i + 1], steps[i].second) << "after key " << i;
    EXPECT_EQ(redraws[i + 1], 1) << "after key " << i;
  }
}

TEST(Promo, EscEndsAfterItsFrameAndTheTickWait) {
  host::headless::HeadlessHost host;
  const std::int64_t esc_at = ticks(5.5);
  host.press(pc::char_key(27), esc_at);
  std::vector<std::int64_t> frames_after_esc;
  std::int64_t end_time = -1;
  host.on_wait = [&](const pc::Display& d, std::int64_t now) {
    if (d.mode == pc::DisplayMode::graphics_640x200) {
      if (now >= esc_at) {
        frames_after_esc.push_back(now);
      }
    } else {
      end_time = now;
    }
  };
  const console::RunResult result = host.run(promo::run_promo);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
  ASSERT_EQ(frames_after_esc.size(), 1u) << "the frame that read Esc is drawn";
  EXPECT_GT(end_time, frames_after_esc[0]);
  EXPECT_LE(end_time - frames_after_esc[0], pc::kCyclesPerTick);
  const pc::Display& d = host.display();
  EXPECT_EQ(d.mode, pc::DisplayMode::text_80x25);
  EXPECT_EQ(d.colour_of(2), (pc::Rgb6{0, 42, 0}));
  EXPECT_EQ(d.cell(0, 0), (pc::Cell{' ', 7}));
}

TEST(Promo, AFloodOfKeysIsCutToTheKeyboardBufferAndEscStillEndsAtOnce) {
  // 1,000 paging keys within a third of a second (a held key or a stuck host), then Esc once the
  // flood is over. Only 15 strokes can wait, the rest are lost, so Esc is read within a second
  // and not after a thousand page redraws.
  constexpr int kFlood = 1000;
  const std::int64_t flood_end = pc::kPitHz / 3;
  host::headless::HeadlessHost host;
  host.full_buffer = host::headless::HeadlessHost::FullBuffer::stroke_lost;
  for (int i = 0; i < kFlood; ++i) {
    const pc::KeyStroke key =
        i % 2 == 0 ? pc::extended_key(pc::scan::kPageDown) : pc::char_key(' ');
    host.press(key, ticks(0.5) + flood_end * i / kFlood);
  }
  const std::int64_t esc_at = ticks(0.5) + flood_end + pc::kPitHz;
  host.press(pc::char_key(27), esc_at);
  const console::RunResult result = host.run(promo::run_promo);
  EXPECT_TRUE(result.ended);
  EXPECT_GT(host.now(), esc_at);
  EXPECT_LE(host.now() - esc_at, pc::kPitHz)
      << "ended " << static_cast<double>(host.now() - esc_at) / pc::kPitHz << " s after Esc";
  EXPECT_GE(::testing::console_keys().dropped(), static_cast<std::uint64_t>(kFlood - 30));
}

struct FrameFacts {
  std::int64_t now = 0;
  int flash = -1;         // the one colour of rows 0-4, or -1
  int white_top = -1;     // top row of the white bar between rows 18 and 52
  int bob_row = -1;       // the strip row holding light cyan
  int stripe_phase = -1;  // x mod 5 of the cyan pixels in row 190, if they are regular
};

FrameFacts facts_of(const pc::Display& d, std::int64_t now) {
  FrameFacts f;
  f.now = now;
  f.flash = d.pixel(0, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 640; ++x) {
      f.flash = d.pixel(x, y) == f.flash ? f.flash : -1;
    }
  }
  for (int y = 52; y >= 18; --y) {
    f.white_top = d.pixel(320, y) == 15 ? y : f.white_top;
  }
  for (int y = 190; y <= 194; ++y) {
    for (int x = 0; x < 640; ++x) {
      f.bob_row = d.pixel(x, y) == 11 ? y : f.bob_row;
    }
  }
  if (f.bob_row != 190) {
    // Cyan exactly where x mod 5 is the phase (away from the clipped ends), white elsewhere.
    int phase = -1;
    for (int x = 5; x < 630; ++x) {
      if (d.pixel(x, 190) == 3) {
        phase = phase < 0 || phase == x % 5 ? x % 5 : -2;
      } else if (d.pixel(x, 190) != 15) {
        phase = -2;
      }
    }
    f.stripe_phase = phase;
  }
  return f;
}

TEST(Promo, AnimationFrames) {
  for (const EditionCase& edition : kEditions) {
    host::headless::HeadlessHost host;
    host.time_budget_cycles = ticks(140);
    std::vector<FrameFacts> frames(1);  // frames[n] is frame n
    run_frames(edition.program, host, [&](int, const pc::Display& d, std::int64_t now) {
      frames.push_back(facts_of(d, now));
    });
    ASSERT_GT(frames.size(), 130u);
    // Start-up flash: frame n shows bar n - 1 on rows 0-4, then the background stays.
    const int flash[] = {15, 14, 10, 11, 9, 13, 12, 4, 6, 2};
    for (int n = 1; n <= 10; ++n) {
      EXPECT_EQ(frames[n].flash, flash[n - 1]) << edition.name << " frame " << n;
    }
    for (std::size_t n = 11; n < frames.size(); ++n) {
      EXPECT_EQ(frames[n].flash, 2) << edition.name << " frame " << n;
    }
    // The white bar of frame n + 1 stands where wave step n put it; the wave repeats after 63.
    EXPECT_EQ(frames[1].white_top, -1) << "frame 1 draws every bar at rows 0-4";
    for (auto [step, row] : {std::pair{1, 35}, {8, 41}, {24, 25}, {62, 32}, {63, 33}, {64, 35}}) {
      EXPECT_EQ(frames[static_cast<std::size_t>(step) + 1].white_top, row) << "wave step " << step;
    }
    for (std::size_t n = 2; n + 63 < frames.size(); ++n) {
      EXPECT_GE(frames[n].white_top, 25);
      EXPECT_LE(frames[n].white_top, 41);
      EXPECT_EQ(frames[n].white_top, frames[n + 63].white_top) << "frame " << n;
    }
    // The climbing line and the stripes moving one pixel right a frame.
    const int bob[] = {191, 190, 194, 193, 192, 191, 190, 194, 193, 192};
    for (int n = 1; n <= 10; ++n) {
      EXPECT_EQ(frames[n].bob_row, bob[n - 1]) << "frame " << n;
    }
    for (std::size_t n = 1; n + 1 < frames.size(); ++n) {
      if (frames[n].stripe_phase != -1 && frames[n + 1].stripe_phase != -1) {
        ASSERT_GE(frames[n].stripe_phase, 0) << "frame " << n;
        EXPECT_EQ(frames[n + 1].stripe_phase, (frames[n].stripe_phase + 1) % 5) << "frame " << n;
      }
    }
    EXPECT_EQ(frames[1].stripe_phase, 0) << "the first frame's stripes start at x = 0";
    // One frame per clock tick.
    for (std::size_t n = 2; n + 1 < frames.size(); ++n) {
      EXPECT_EQ(frames[n + 1].now - frames[n].now, pc::kCyclesPerTick) << "frame " << n;
    }
  }
}

}  // namespace
