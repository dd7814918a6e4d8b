/*
 * Answers the launcher's prompt with 1, presses a key ten ticks in and expects the run to end with
 * exit code 0.
 */
#include <gtest/gtest.h>

#include "console/headless_host.h"
#include "console/testing/screen_text.h"
#include "saverpick/savers.h"

using namespace console;

TEST(Smoke, SaverOneRunsAndEnds) {
  HeadlessHost host;
  host.type("1\r");
  host.press(char_key(27), 10 * kCyclesPerTick);
  int frames = 0;
  host.on_wait = [&](const Display& d, std::int64_t) {
    // The count equals 5 only once, so a long run still prints one screen.
    if (++frames == 5) {
      for (int r = 1; r <= 25; ++r) {
        std::printf("%s|\n", console::testing::row_text(d, r).c_str());
      }
    }
  };
  const RunResult result = host.run(saverpick::run_saverpick);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);
}
