// The launcher's prompt, answer reading and dispatch.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "saverpick/savers.h"
#include "testing/console_state.h"
#include "testing/screen.h"

namespace saverpick {
namespace {

namespace screen = ::testing;

int started = 0;
std::string prompt_row;

void record(int saver) {
  started = saver;
  // What the saver finds: the prompt is gone, grey on black, cursor hidden.
  prompt_row = screen::row_text(::testing::console_display(), 1);
  EXPECT_EQ(::testing::console_records().attribute, 7);
  EXPECT_FALSE(::testing::console_display().cursor_visible);
}

const SaverTable kRecording = {[] { record(1); }, [] { record(2); }, [] { record(3); },
                               [] { record(4); }};

// Types the answer and Enter; returns the saver that was started (0 for none).
int saver_for(std::string_view answer) {
  started = 0;
  host::headless::HeadlessHost host;
  host.type(answer);
  host.type("\r");
  const console::RunResult result = host.run([] { run_menu(kRecording); });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
  return started;
}

TEST(Menu, DispatchesOnTheRoundedAnswer) {
  const struct {
    const char* answer;
    int saver;
  } cases[] = {
      {"1", 1},   {"2", 2},   {"3", 3},   {"4", 4},    {"0", 4},   {"5", 4},     {"-1", 4},
      {"", 4},    {"abc", 4}, {" 3", 3},  {"2abc", 2}, {"1,2", 1}, {"1.5", 2},   {"2.5", 2},
      {"3.5", 4}, {"0.5", 4}, {"1.4", 1}, {"&H3", 3},  {"1E0", 1}, {"40000", 4}, {"65537", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saver_for(c.answer), c.saver) << '"' << c.answer << '"';
  }
}

// Answers beyond the range of a real or of a "&" word read as the largest of their kind, which is
// not 1, 2 or 3; saver_for also checks that the program ends without an error stop.
TEST(Menu, AnswersBeyondTheNumberRangesStartTheFourthSaver) {
  for (const char* answer : {"1E39", "-1E39", "3.4028236E38", "-3.4028236E38", "1D400", "&H10000",
                             "&H10001", "&H10003", "&HFFFFFFFF", "&O200000", "&O200001"}) {
    EXPECT_EQ(saver_for(answer), 4) << '"' << answer << '"';
  }
}

TEST(Menu, PromptIsShownAtTheTopLeftAndClearedBeforeTheSaver) {
  host::headless::HeadlessHost host;
  host.type("2\r", pc::kCyclesPerTick);
  std::string shown;
  host.on_wait = [&shown](const pc::Display& d, std::int64_t) {
    if (shown.empty()) {
      shown = screen::row_text(d, 1);
    }
  };
  host.run([] { run_menu(kRecording); });
  EXPECT_EQ(shown, screen::padded("Welchen Bildschirmschoner starten? (1 bis 4): "));
  EXPECT_EQ(prompt_row, std::string(80, ' '));
}

TEST(Menu, EndsOnABlankTextScreenAfterAGraphicsSaver) {
  host::headless::HeadlessHost host;
  host.type("3\r");
  const SaverTable graphics = {nullptr, nullptr,
                               [] {
                                 console::set_screen_mode(12);
                                 console::set_color(4);
                                 console::print_text("left behind");
                               },
                               nullptr};
  const console::RunResult result = host.run([&graphics] { run_menu(graphics); });
  EXPECT_EQ(result.exit_code, 0);
  const pc::Display& d = host.display();
  EXPECT_EQ(d.mode, pc::DisplayMode::text_80x25);
  for (const pc::Cell& cell : d.cells) {
    ASSERT_EQ(cell, (pc::Cell{' ', 7}));
  }
}

TEST(Menu, SeedsTheGeneratorFromTheClock) {
  host::headless::HeadlessHost host;
  host.start_seconds = 1234.5;  // tick 22475 since midnight
  host.type("9\r");
  host.run([] { run_menu({nullptr, nullptr, nullptr, [] {}}); });
  const float seconds = static_cast<float>(22475 * 0.05492549321979919);
  EXPECT_EQ(::testing::console_records().random_state, std::bit_cast<std::uint32_t>(seconds));
}

}  // namespace
}  // namespace saverpick
