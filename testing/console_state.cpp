/*
 * Gives access to whatever machine console::machine() returns at the moment of the call:
 * console_records() copies values out, so its result does not follow later changes, while the
 * display and the keys are handed out as references to the live objects.
 */
#include "testing/console_state.h"

#include "console/detail/machine.h"

namespace testing {

ConsoleRecords console_records() {
  const console::Machine& m = console::machine();
  ConsoleRecords records;
  records.screen_mode = static_cast<int>(m.mode);
  records.text_rows = console::text_rows(m);
  records.attribute = m.attribute;
  records.cursor_row = m.cursor_row;
  records.cursor_column = m.cursor_column;
  records.scroll_count = m.scroll_count;
  records.random_state = m.seed;
  return records;
}

pc::Display& console_display() { return console::machine().display; }

pc::KeyBuffer& console_keys() { return console::machine().keys; }

void set_random_state(std::uint32_t state) { console::machine().seed = state; }

void start_console(console::Host& host) { console::reset_machine(host); }

}  // namespace testing
