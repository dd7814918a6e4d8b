// The launcher's main sequence: ask which saver to start, run it once, leave a blank text screen.
#include <cstdint>

#include "console/console.h"
#include "saverpick/savers.h"

namespace saverpick {

using namespace console;

void run_saverpick() {
  std::int16_t choice = 0;
  seed_random(timer_seconds());
  set_color(7, 0);
  clear_screen();
  store_int16(choice, input_number("Welchen Bildschirmschoner starten? (1 bis 4): "_cp));
  set_color(7, 0);
  clear_screen();
  if (choice == 1) {
    lines_and_orbits();
  } else if (choice == 2) {
    star_field();
  } else if (choice == 3) {
    spinning_spokes();
  } else {
    bouncing_comets();
  }
  set_screen_mode(0);
  set_color(7, 0);
  clear_screen();
  end_program();
}

}  // namespace saverpick
