// The launcher's main sequence: ask which saver to start, run it once, leave a blank text screen.
#include <cstdint>

#include "console/console.h"
#include "saverpick/savers.h"

namespace saverpick {

using console::operator""_cp;

void run_saverpick() { run_menu({lines_and_orbits, star_field, spinning_spokes, bouncing_comets}); }

void run_menu(const SaverTable& savers) {
  std::int16_t choice = 0;
  console::seed_random(console::timer_seconds());
  console::set_color(7, 0);
  console::clear_screen();
  console::store_int16(choice,
                       console::input_number("Welchen Bildschirmschoner starten? (1 bis 4): "_cp));
  console::set_color(7, 0);
  console::clear_screen();
  if (choice == 1) {
    savers.first();
  } else if (choice == 2) {
    savers.second();
  } else if (choice == 3) {
    savers.third();
  } else {
    savers.other();
  }
  console::set_screen_mode(0);
  console::set_color(7, 0);
  console::clear_screen();
  console::end_program();
}

}  // namespace saverpick
