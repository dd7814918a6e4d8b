// A program for the checks of a 24-row terminal: it writes "row N" on each of the 25 rows, then
// for each key: "b" writes the bottom row again, "t" the top row, "i" asks for a number on the
// bottom row (the cursor shows there while it does), Esc ends it.
#include <string>

#include "console/console.h"
#include "hosts/terminal/run_in_terminal.h"

namespace {

void write_row(int row, const std::string& text) {
  console::locate(row, 1);
  console::print_text(text);
}

void probe() {
  console::set_color(7, 0);
  console::clear_screen();
  for (int row = 1; row <= 25; ++row) {
    write_row(row, "row " + std::to_string(row));
  }
  while (true) {
    const console::Text key = console::wait_keys(1);
    if (key == "b") {
      write_row(25, "row 25 again");
    } else if (key == "t") {
      write_row(1, "row 1 again");
    } else if (key == "i") {
      write_row(25, std::string(20, ' '));
      console::locate(25, 1);
      console::input_number("number: ");
    } else if (key == "\x1b") {
      console::end_program();
    }
  }
}

}  // namespace

int main() { return host::term::run_in_terminal("rows_probe", probe, nullptr); }
