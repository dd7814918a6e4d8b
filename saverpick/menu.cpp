// The launcher's main sequence: ask which saver to start, run it once, leave a blank text screen.
#include <cstdint>

#include "console/console.h"
#include "saverpick/savers.h"

namespace saverpick {

using namespace console;

void run_saverpick() { run_menu({lines_and_orbits, star_field, spinning_spokes, bouncing_comets}); }

void run_menu(const SaverTable& savers) {
  std::int16_t choice = 0;
  seed_random(timer_seconds());
  set_color(7, 0);
  clear_screen();
  store_int16(choice, input_number("Welchen Bildschirmschoner starten? (1 bis 4): "_cp));
  set_color(7, 0);
  clear_screen();
  if (choice == 1) {
    savers.first();
  } else if (choice == 2) {
    savers.second();
  } else if (choice == 3) {
    savers.third();
  } else {
    savers.other();
  }
  set_screen_mode(0);
  set_color(7, 0);
  clear_screen();
  end_program();
}

}  // namespace saverpick
