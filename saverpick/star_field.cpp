// Saver 2: stars born at random cells of the text screen grow through a sequence of glyphs and
// vanish. The characters on the screen are the saver's whole state.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "saverpick/pacing.h"
#include "saverpick/savers.h"

namespace saverpick {

namespace {

// The glyph that replaces a star glyph, or 0 for a code that is no star (a space is handled
// apart: a star is born there only now and then).
int next_star_glyph(int code) {
  switch (code) {
    case 250:
      return 249;
    case 249:
      return 7;
    case 7:
      return 4;
    case 4:
      return 42;
    case 42:
      return 15;
    case 15:
      return 32;
    default:
      return 0;
  }
}

void print_code(int code) { console::print_text(std::string(1, static_cast<char>(code))); }

}  // namespace

void star_field() {
  std::int16_t cell_row = 0;
  std::int16_t cell_column = 0;
  std::int16_t cell_char = 0;
  ReferencePace pace(kStarFieldStepsPerSecond);
  while (console::read_key().empty()) {
    cell_row = console::to_int16(1 + console::int_part(25 * console::random_number()));
    cell_column = console::to_int16(1 + console::int_part(80 * console::random_number()));
    console::locate(cell_row, cell_column);
    cell_char = static_cast<std::int16_t>(console::read_screen_char(cell_row, cell_column));
    // The colour is drawn on every step, also when nothing is written.
    console::set_color(console::to_int16(1 + console::int_part(15 * console::random_number())));
    if (cell_char == 32) {
      if (console::int_part(1000 * console::random_number()) == 1) {
        print_code(250);
      }
    } else if (const int next = next_star_glyph(cell_char); next != 0) {
      print_code(next);
    }
    pace.step();
  }
}

}  // namespace saverpick
