// What the console holds beyond the picture, for tests that check it: the console's own records
// (mode, colours, cursor, random state), the display and the keyboard buffer of the program that
// runs now, or after a run of the last one (they stay until the next run starts). Benchmarks use
// it to draw with the console's operations outside a program run.
#pragma once

#include <cstdint>

#include "console/host.h"
#include "pc/display.h"
#include "pc/keyboard_buffer.h"

namespace testing {

struct ConsoleRecords {
  int screen_mode = 0;         // as set_screen_mode took it: 0, 8 or 12
  int text_rows = 25;          // of that mode
  std::uint8_t attribute = 7;  // text mode: blink, background, foreground
  int cursor_row = 1;          // the text cursor, from 1
  int cursor_column = 1;
  std::uint64_t scroll_count = 0;  // rows scrolled so far
  std::uint32_t random_state = 0;  // the state of the random generator, as seed_random sets it
};
ConsoleRecords console_records();

// The program's display; a test may mark it between the program's steps to see what is redrawn.
pc::Display& console_display();
pc::KeyBuffer& console_keys();
// Puts the random generator into a state, as a test that counts draws between states needs.
void set_random_state(std::uint32_t state);
// Starts a fresh console on the host, outside any program run: console operations called after
// it work on its display as in a program.
void start_console(console::Host& host);

}  // namespace testing
