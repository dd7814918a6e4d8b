// The real programs in a terminal: each runs with --terminal in a tmux pane; the pane, read back
// with its colours, must show what the headless host's screen holds after the same keys, cell for
// cell; the terminal's modes must be as before after every kind of end (a fatal signal too) and
// while the program is stopped by job control; a 24-row pane shows every row where it is written;
// the pause and mute keys show in the title and on the status line, and the title from before is
// back at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/block_cells.h"
#include "pc/cp437.h"
#include "saverpick/savers.h"
#include "testing/terminal_model.h"
#include "tests/terminal/tmux.h"
#include "wirebox/wirebox.h"

namespace {

using pc::operator""_cp;
using testing::ModelCell;
using testing::TerminalModel;
using testing::Tmux;

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double seconds_since_midnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) * 1e-9;
}

// A program started in a pane; its standard error, exit status and the terminal's modes before
// and after (stty -g) land in files of a folder of its own.
class PaneRun {
 public:
  PaneRun(const std::string& program, int width, int height, std::vector<std::string> env,
          const std::string& argument = "--terminal") {
    char folder[] = "/tmp/fendrak-terminal-XXXXXX";
    dir_ = mkdtemp(folder);
    const std::string d = dir_ + "/";
    // The variables are set for the program alone: tmux sets TERM for its panes.
    std::string variables;
    for (const std::string& e : env) {
      variables += testing::quoted(e) + " ";
    }
    // A program killed by a signal leaves no core file behind.
    const std::string inner =
        "ulimit -c 0; echo $$ > " + d + "pid; exec env " + variables + program + " " + argument;
    // The status file comes last, so that the modes after are there once it is.
    const std::string command = "stty -g > " + d + "before; sh -c " + testing::quoted(inner) +
                                " 2> " + d + "stderr; s=$?; stty -g > " + d + "after; echo $s > " +
                                d + "status.new; mv " + d + "status.new " + d + "status; sleep 600";
    for (const char* name : {"LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) {
        env.push_back(std::string(name) + "=" + value);
      }
    }
    tmux_ = std::make_unique<Tmux>(width, height, command);
  }
  ~PaneRun() {
    tmux_.reset();
    testing::shell("rm -rf " + dir_);
  }

  Tmux& tmux() const { return *tmux_; }
  std::string file(const std::string& name) const { return read_file(dir_ + "/" + name); }
  bool ended() const { return !file("status").empty(); }
  int status() const { return std::stoi(file("status")); }
  int pid() const { return std::stoi(file("pid")); }

  TerminalModel pane(int width = 80, int height = 25) const {
    TerminalModel model(width, height);
    model.feed_lines(tmux_->capture());
    return model;
  }
  // Waits until two reads of the pane, a moment apart, are the same; returns the last.
  std::string steady_capture() const {
    std::string last = tmux_->capture();
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::string now = tmux_->capture();
      if (now == last) {
        return now;
      }
      last = now;
    }
    return last;
  }

 private:
  std::string dir_;
  std::unique_ptr<Tmux> tmux_;
};

// Where the pane differs from the display's text screen: the first different cell, or "".
// Blanks are compared by their background alone, as nothing shows their foreground.
std::string text_difference(const TerminalModel& pane, const pc::Display& d) {
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const pc::Cell& cell = d.cell(row, column);
      const char32_t glyph = cell.code == 0 ? U' ' : pc::kCp437Glyphs[cell.code];
      const std::uint32_t foreground = pc::to_rgb(d.colour_of(cell.attribute & 15));
      const std::uint32_t background = pc::to_rgb(d.colour_of((cell.attribute >> 4) & 7));
      const ModelCell& got = pane.cell(row, column);
      const bool blank = glyph == U' ' || glyph == U'\u00A0';
      if (got.glyph != glyph || got.background != background ||
          (!blank && got.foreground != foreground)) {
        std::ostringstream s;
        s << "row " << row + 1 << " column " << column + 1 << ": pane U+" << std::hex
          << static_cast<std::uint32_t>(got.glyph) << " " << got.foreground << " on "
          << got.background << ", display U+" << static_cast<std::uint32_t>(glyph) << " "
          << foreground << " on " << background;
        return s.str();
      }
    }
  }
  return "";
}

// The text screens a program shows on the headless host: one at every presentation that changed
// the screen, as the real-time host may show any of them.
class RecordingHost : public host::headless::HeadlessHost {
 public:
  std::vector<pc::Display> screens;
  void present(const pc::Display& display, console::Presentation presentation) override {
    host::headless::HeadlessHost::present(display, presentation);
    if (display.mode == pc::DisplayMode::text_80x25 &&
        (screens.empty() || screens.back().cells != display.cells)) {
      pc::Display copy;
      copy.cells = display.cells;
      copy.dac = display.dac;
      copy.palette_map = display.palette_map;
      screens.push_back(copy);
    }
  }
};

// The headless screens of saverpick after the keys, for each start time the real run may have
// had: the program seeds its random numbers with the clock tick at its start, which lies between
// the two times.
std::vector<pc::Display> saverpick_screens(std::string_view keys, double start_after,
                                           double start_before, double seconds) {
  std::vector<pc::Display> all;
  const double ticks_per_second = static_cast<double>(pc::kPitHz) / pc::kCyclesPerTick;
  const auto first = static_cast<std::int64_t>(std::floor(start_after * ticks_per_second)) - 1;
  const auto last = static_cast<std::int64_t>(std::floor(start_before * ticks_per_second)) + 1;
  for (std::int64_t tick = first; tick <= last; ++tick) {
    RecordingHost host;
    host.start_seconds = (static_cast<double>(tick) + 0.5) / ticks_per_second;
    host.time_budget_cycles = pc::seconds_to_cycles(seconds);
    host.type(keys);
    host.run(saverpick::run_saverpick);
    all.insert(all.end(), host.screens.begin(), host.screens.end());
  }
  return all;
}

constexpr const char* kTrueColour = "COLORTERM=truecolor";

bool shows_prompt(const PaneRun& run) {
  return run.tmux().capture().find("Welchen Bildschirmschoner starten?") != std::string::npos;
}

TEST(Terminal, MenuAfterTypingAUmlautAndThreeIsTheHeadlessScreen) {
  for (const char* term : {"TERM=xterm-256color", "TERM=linux"}) {
    SCOPED_TRACE(term);
    // 24-bit colour first, then the 16 colours of a plain terminal: both show the VGA's colours.
    PaneRun run(SAVERPICK_PROGRAM, 80, 25,
                {std::string(term) == "TERM=linux" ? "COLORTERM=" : kTrueColour, term});
    ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
    run.tmux().type_hex("c3 a4 33");  // ä3
    ASSERT_TRUE(Tmux::wait_for([&] { return run.tmux().cursor() == "48,0,1\n"; }))
        << run.tmux().cursor();
    TerminalModel pane(80, 25);
    pane.feed_lines(run.steady_capture());

    host::headless::HeadlessHost host;
    host.type("ä3"_cp);
    host.time_budget_cycles = pc::seconds_to_cycles(1);
    host.run(saverpick::run_saverpick);
    EXPECT_EQ(text_difference(pane, host.display()), "");
    EXPECT_TRUE(host.display().cursor_visible);
    EXPECT_EQ(host.display().cursor_row, 0);
    EXPECT_EQ(host.display().cursor_column, 48);
  }
}

// A running saver, held by the pause key, shows one of the screens the headless host shows. The
// answer is typed at the prompt, or with by_option given as --saver.
void expect_saver_matches(std::string_view answer, double run_seconds, double record_seconds,
                          bool by_option = false) {
  const double before = seconds_since_midnight();
  PaneRun run(SAVERPICK_PROGRAM, 80, 25, {kTrueColour, "TERM=xterm-256color"},
              by_option ? "--terminal --saver " + std::string(answer) : "--terminal");
  if (by_option) {
    // The question never shows; the program starts the saver at once.
    ASSERT_TRUE(
        Tmux::wait_for([&] { return run.tmux().capture().find("░") != std::string::npos; }));
    EXPECT_FALSE(shows_prompt(run));
  } else {
    ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
  }
  const double after = seconds_since_midnight();
  std::string hex;
  for (const char c : answer) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(c));
    hex += digits;
  }
  if (!by_option) {
    run.tmux().type_hex(hex + "0d");
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(run_seconds));
  run.tmux().type_hex("1c");  // the pause key
  TerminalModel pane(80, 25);
  pane.feed_lines(run.steady_capture());
  const std::vector<pc::Display> screens =
      saverpick_screens(std::string(answer) + "\r", before, after, record_seconds);
  ASSERT_FALSE(screens.empty());
  std::string closest;
  for (const pc::Display& screen : screens) {
    const std::string difference = text_difference(pane, screen);
    if (difference.empty()) {
      run.tmux().type_hex("1c 20");  // go on, then any key ends the saver
      ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
      EXPECT_EQ(run.status(), 0);
      return;
    }
    closest = difference;
  }
  ADD_FAILURE() << "the pane matches none of " << screens.size()
                << " headless screens; last difference " << closest << "\n"
                << run.tmux().capture();
}

TEST(Terminal, SaverOnesFirstFramesAreTheHeadlessOnes) { expect_saver_matches("1", 0.6, 3); }

TEST(Terminal, TheCometsShadeFieldIsTheHeadlessOne) { expect_saver_matches("4", 0.5, 3); }

TEST(Terminal, TheSaverOptionStartsTheCometsWithoutTheQuestion) {
  expect_saver_matches("4", 0.5, 3, true);
}

TEST(Terminal, AGraphicsProgramShowsBlockCellsOfThePictureScaledByArea) {
  // Half blocks when chosen, quadrants by default.
  for (const auto& [chosen, shape] : {std::pair{"half", host::term::CellShape::half},
                                      std::pair{"", host::term::CellShape::quadrants}}) {
    SCOPED_TRACE(host::term::cell_shape_name(shape));
    PaneRun run(
        WIREBOX_PROGRAM, 80, 25,
        {kTrueColour, "TERM=xterm-256color", std::string("FENDRAK_TERMINAL_CELLS=") + chosen});
    host::headless::HeadlessHost host;
    host.time_budget_cycles = pc::seconds_to_cycles(1);
    host.run(wirebox::run_wirebox);
    std::vector<host::term::TermCell> cells;
    host::term::block_cells(render(host.display(), 0), 80, 25, shape, cells);
    const auto blocks_shown = [&] {
      const std::string pane = run.tmux().capture();
      return std::any_of(cells.begin(), cells.end(), [&](const host::term::TermCell& cell) {
        std::string glyph;
        host::term::append_utf8(cell.glyph, glyph);
        return cell.glyph != U' ' && pane.find(glyph) != std::string::npos;
      });
    };
    ASSERT_TRUE(Tmux::wait_for(blocks_shown));
    TerminalModel pane(80, 25);
    pane.feed_lines(run.steady_capture());
    int blocks = 0;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const host::term::TermCell& want = cells[static_cast<std::size_t>(row * 80 + column)];
        const ModelCell& got = pane.cell(row, column);
        ASSERT_EQ(got.glyph, want.glyph) << row << "," << column;
        ASSERT_EQ(got.background, want.background) << row << "," << column;
        if (want.glyph != U' ') {
          ASSERT_EQ(got.foreground, want.foreground) << row << "," << column;
          ++blocks;
        }
      }
    }
    EXPECT_GT(blocks, 20);
    run.tmux().type_hex("1b");
    ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
    EXPECT_EQ(run.status(), 0);
  }
}

// The loop's wakes while its picture was held, a second over the run, from the trace's line
// "host: N rounds, R a second; W a second woke while the picture was held": a silent program
// whose picture changes at every scan is stepped when its pictures may go, not woken at every
// scan in between, nor for the end of the interval before a picture ahead of that end. (How many
// rounds there are in all also depends on when the terminal's answers come, which a loaded
// machine delays.)
void expect_no_steps_while_held(const std::string& trace) {
  const std::size_t at = trace.find(" a second; ");
  ASSERT_NE(at, std::string::npos) << trace;
  double rate = -1;
  ASSERT_EQ(std::sscanf(trace.c_str() + at, " a second; %lf a second woke", &rate), 1) << trace;
  EXPECT_LE(rate, 2.0) << trace;
}

TEST(Terminal, GraphicsGoAtMostThirtyTimesASecondEachAfterTmuxAnsweredTheOneBefore) {
  // The spokes change their picture at every display frame (60 a second).
  PaneRun run(SAVERPICK_PROGRAM, 80, 25, {kTrueColour, "FENDRAK_HOST_TRACE=1"},
              "--terminal --mute");
  ASSERT_TRUE(
      Tmux::wait_for([&] { return run.tmux().capture().find("Welchen") != std::string::npos; }));
  run.tmux().type_hex("33 0d");
  ASSERT_TRUE(
      Tmux::wait_for([&] { return run.tmux().capture().find("Welchen") == std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  const std::string trace = run.file("stderr");
  // The trace's lines "host: N graphics pictures sent, R a second" and "host: M pictures
  // answered: ...".
  const auto line_of = [&](const char* words) {
    const std::size_t at = trace.find(words);
    return at == std::string::npos ? std::string() : trace.substr(trace.rfind("host: ", at));
  };
  unsigned long long sent = 0;
  double rate = 0;
  std::size_t answered = 0;
  ASSERT_EQ(std::sscanf(line_of("graphics pictures sent").c_str(),
                        "host: %llu graphics pictures sent, %lf a second", &sent, &rate),
            2)
      << trace;
  ASSERT_EQ(
      std::sscanf(line_of("pictures answered").c_str(), "host: %zu pictures answered", &answered),
      1)
      << trace;
  EXPECT_GT(sent, 20u) << trace;
  EXPECT_LE(rate, 30.0) << trace;
  // Each picture asked for an answer, and tmux gave it (the last perhaps after the end).
  EXPECT_GE(answered + 1, sent) << trace;
  expect_no_steps_while_held(trace);
}

TEST(Terminal, TextThatChangesAtEveryScanGoesAtMostThirtyTimesASecond) {
  // The comets change their text screen at every display frame (70 a second).
  PaneRun run(SAVERPICK_PROGRAM, 80, 25, {kTrueColour, "FENDRAK_HOST_TRACE=1"},
              "--terminal --mute --saver 4");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.tmux().capture().find("░") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  const std::string trace = run.file("stderr");
  const std::size_t at = trace.find("text pictures sent");
  ASSERT_NE(at, std::string::npos) << trace;
  unsigned long long sent = 0;
  double rate = 0;
  ASSERT_EQ(std::sscanf(trace.substr(trace.rfind("host: ", at)).c_str(),
                        "host: %llu text pictures sent, %lf a second", &sent, &rate),
            2)
      << trace;
  EXPECT_GT(sent, 40u) << trace;
  EXPECT_LE(rate, 30.0) << trace;
  expect_no_steps_while_held(trace);
}

TEST(Terminal, ASmallTerminalSaysWhatIsNeededAndHowToQuitAndTheProgramWaitsForALargerOne) {
  PaneRun run(SAVERPICK_PROGRAM, 60, 20, {kTrueColour});
  ASSERT_TRUE(Tmux::wait_for([&] {
    return run.tmux().capture().rfind(
               "saverpick: make the terminal at least 80x24 (it is 60x20)\nCtrl+] quits", 0) == 0;
  })) << run.tmux().capture();
  run.tmux().resize(80, 23);
  ASSERT_TRUE(Tmux::wait_for([&] {
    return run.tmux().capture().find("(it is 80x23)") != std::string::npos;
  })) << run.tmux().capture();
  run.tmux().resize(80, 25);
  ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); })) << run.tmux().capture();
  run.tmux().type_hex("1d");  // the quit key
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.file("before"), run.file("after"));
}

TEST(Terminal, ModesAreRestoredAfterAnErrorStopAndAfterSigterm) {
  {
    PaneRun run(PROBE_PROGRAM, 80, 25, {});
    ASSERT_TRUE(Tmux::wait_for(
        [&] { return run.tmux().capture().find("host probe") != std::string::npos; }));
    run.tmux().type_hex("78");  // x: error code 5
    ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
    EXPECT_EQ(run.status(), 5);
    EXPECT_NE(run.file("stderr").find("Error 5"), std::string::npos) << run.file("stderr");
    EXPECT_EQ(run.file("before"), run.file("after"));
    // The alternate screen is left and the cursor visible.
    EXPECT_EQ(run.tmux().cursor().substr(run.tmux().cursor().size() - 2), "1\n");
  }
  {
    PaneRun run(SAVERPICK_PROGRAM, 80, 25, {});
    ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
    run.tmux().type_hex("32 0d");  // the star field
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(run.pid(), SIGTERM);
    ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
    EXPECT_EQ(run.status(), 128 + SIGTERM);
    EXPECT_EQ(run.file("before"), run.file("after"));
  }
}

// The text of a row of the pane, blanks at its ends left out; a glyph beyond ASCII as "?".
std::string row_text(const TerminalModel& pane, int row, int width = 80) {
  std::string text;
  for (int column = 0; column < width; ++column) {
    const char32_t glyph = pane.cell(row, column).glyph;
    text += glyph < 0x80 ? static_cast<char>(glyph) : '?';
  }
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(Terminal, A24RowTerminalShowsEveryRowOfTheTextScreenWhereItIsWritten) {
  PaneRun run(ROWS_PROGRAM, 80, 24, {kTrueColour, "TERM=xterm-256color"});
  const auto rows_shown = [&](const std::string& top, const std::string& bottom) {
    const TerminalModel pane = run.pane(80, 24);
    return row_text(pane, 0) == top && row_text(pane, 23) == bottom;
  };
  ASSERT_TRUE(Tmux::wait_for([&] { return rows_shown("row 1", "row 24"); }))
      << run.tmux().capture();
  // Row 25 written out of sight: the view moves down once row 1 has been still for a second.
  run.tmux().type_text("b");
  ASSERT_TRUE(Tmux::wait_for([&] { return rows_shown("row 2", "row 25 again"); }))
      << run.tmux().capture();
  run.tmux().type_text("t");
  ASSERT_TRUE(Tmux::wait_for([&] { return rows_shown("row 1 again", "row 24"); }))
      << run.tmux().capture();
  // The cursor shows on row 25: the view takes it in.
  run.tmux().type_text("i");
  ASSERT_TRUE(Tmux::wait_for([&] {
    return rows_shown("row 2", "number:") && run.tmux().cursor() == "8,23,1\n";
  })) << run.tmux().capture()
      << run.tmux().cursor();
  EXPECT_FALSE(run.ended());
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.file("before"), run.file("after"));
}

TEST(Terminal, AFatalSignalGivesTheTerminalBackAndTheProgramStillDiesOfIt) {
  for (const int signal : {SIGABRT, SIGILL}) {
    SCOPED_TRACE(signal);
    PaneRun run(SAVERPICK_PROGRAM, 80, 25, {kTrueColour, "TERM=xterm-256color"});
    ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
    kill(run.pid(), signal);
    ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
    EXPECT_EQ(run.status(), 128 + signal);
    EXPECT_EQ(run.file("before"), run.file("after"));
    EXPECT_EQ(run.tmux().format("#{alternate_on},#{cursor_flag}"), "0,1");
  }
}

TEST(Terminal, TheGraphicsQuestionsLeaveTmuxsPaneTitleAlone) {
  PaneRun run(SAVERPICK_PROGRAM, 80, 25, {kTrueColour, "TERM=xterm-256color"});
  const std::string host = run.tmux().format("#{host}");
  ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
  EXPECT_EQ(run.tmux().format("#{pane_title}"), host);
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  EXPECT_EQ(run.tmux().format("#{pane_title}"), host);
}

TEST(Terminal, PauseAndMuteShowInTheTitleAndOnTheStatusLineAndTheTitleComesBackAtTheEnd) {
  PaneRun run(SAVERPICK_PROGRAM, 80, 26, {kTrueColour, "TERM=xterm-256color"});
  const std::string host = run.tmux().format("#{host}");
  ASSERT_TRUE(Tmux::wait_for([&] { return shows_prompt(run); }));
  const auto shown = [&](const std::string& title, const std::string& status) {
    return run.tmux().format("#{pane_title}") == title && row_text(run.pane(80, 26), 25) == status;
  };
  const auto report = [&] {
    return run.tmux().format("#{pane_title}") + "\n" + run.tmux().capture();
  };
  run.tmux().type_hex("1c");
  ASSERT_TRUE(Tmux::wait_for([&] { return shown("saverpick: paused", "paused"); })) << report();
  run.tmux().type_hex("1e");
  ASSERT_TRUE(Tmux::wait_for([&] { return shown("saverpick: muted", "muted"); })) << report();
  // A few seconds later the pause, which lasts, shows again.
  ASSERT_TRUE(Tmux::wait_for([&] { return shown("saverpick: paused", "paused"); })) << report();
  run.tmux().type_hex("1c");
  ASSERT_TRUE(Tmux::wait_for([&] { return shown("saverpick: resumed", "resumed"); })) << report();
  ASSERT_TRUE(Tmux::wait_for([&] { return shown("saverpick", ""); })) << report();
  EXPECT_TRUE(shows_prompt(run));
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.ended(); }));
  EXPECT_EQ(run.tmux().format("#{pane_title}"), host);
}

// A shell with job control in a pane, as a user has one: the program it starts is a job that it
// stops and continues, and commands are typed into it.
class ShellRun {
 public:
  ShellRun(int width, int height) {
    char folder[] = "/tmp/fendrak-terminal-XXXXXX";
    dir_ = mkdtemp(folder);
    tmux_ = std::make_unique<Tmux>(width, height, "env PS1='$ ' ENV=/dev/null sh -i");
  }
  ~ShellRun() {
    tmux_.reset();
    testing::shell("rm -rf " + dir_);
  }

  Tmux& tmux() const { return *tmux_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Types the command and Enter.
  void command(const std::string& line) const {
    tmux_->type_text(line);
    tmux_->keys("Enter");
  }
  // Starts the program with --terminal as the shell's foreground job.
  void start(const std::string& program, const std::string& variables) const {
    command("sh -c 'echo $$ > " + path("pid") + "; exec env " + variables + " " + program +
            " --terminal 2> " + path("stderr") + "'");
  }
  int pid() const { return std::stoi(read_file(path("pid"))); }
  // The pane's terminal modes, read from outside: stty -g, or every mode by name (-a).
  std::string modes(const char* form = "-g") const {
    return testing::shell("stty -F " + tmux_->format("#{pane_tty}") + " " + form);
  }
  // The state letter of the program's process (R, S, T for stopped).
  char state() const {
    const std::string stat = read_file("/proc/" + std::to_string(pid()) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
  }

 private:
  std::string dir_;
  std::unique_ptr<Tmux> tmux_;
};

bool has_word(const std::string& text, const std::string& word) {
  std::istringstream words(text);
  std::string w;
  while (words >> w) {
    if (w == word) {
      return true;
    }
  }
  return false;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Terminal, StoppedTheTerminalIsTheShellsAndContinuedItIsTheProgramsAgainWithEveryCell) {
  ShellRun run(80, 25);
  ASSERT_TRUE(Tmux::wait_for([&] { return run.tmux().capture().find("$ ") != std::string::npos; }));
  const std::string before = run.modes();
  run.start(SAVERPICK_PROGRAM, std::string(kTrueColour) + " TERM=xterm-256color");
  const auto program_shown = [&] {
    return run.tmux().format("#{alternate_on}") == "1" &&
           run.tmux().capture().find("Welchen Bildschirmschoner starten?") != std::string::npos;
  };
  ASSERT_TRUE(Tmux::wait_for(program_shown)) << run.tmux().capture();
  // Stopped by kill -TSTP, then by the terminal's suspend key (Ctrl+Z), which the host reads
  // itself in raw mode.
  for (const int round : {1, 2}) {
    SCOPED_TRACE(round == 1 ? "SIGTSTP" : "Ctrl+Z");
    if (round == 1) {
      kill(run.pid(), SIGTSTP);
    } else {
      run.tmux().type_hex("1a");
    }
    // The shell has the terminal: its screen, its modes, a cursor.
    ASSERT_TRUE(Tmux::wait_for([&] {
      return run.tmux().format("#{alternate_on}") == "0" &&
             count_of(run.tmux().capture(), "Stopped") == static_cast<std::size_t>(round);
    })) << run.tmux().capture();
    EXPECT_EQ(run.state(), 'T');
    EXPECT_EQ(run.modes(), before);
    EXPECT_EQ(run.tmux().format("#{cursor_flag}"), "1");
    // Continued: raw modes, the alternate screen, which starts blank, and every cell again.
    run.command("fg");
    ASSERT_TRUE(Tmux::wait_for(program_shown)) << run.tmux().capture();
    const std::string modes = run.modes("-a");
    EXPECT_TRUE(has_word(modes, "-icanon") && has_word(modes, "-echo")) << modes;
  }
  // The quit key acts at once, without Enter.
  run.tmux().type_hex("1d");
  ASSERT_TRUE(Tmux::wait_for([&] { return run.tmux().format("#{alternate_on}") == "0"; }));
  run.command("echo $? > " + run.path("status"));
  ASSERT_TRUE(Tmux::wait_for([&] { return !read_file(run.path("status")).empty(); }));
  EXPECT_EQ(read_file(run.path("status")), "0\n");
  EXPECT_EQ(run.modes(), before);
}

TEST(Terminal, RefusedWithoutATerminal) {
  const std::string out =
      testing::shell(std::string(SAVERPICK_PROGRAM) + " --terminal < /dev/null 2>&1; echo $?");
  EXPECT_EQ(out, "saverpick: --terminal needs a terminal on standard input and output\n2\n");
}

}  // namespace
