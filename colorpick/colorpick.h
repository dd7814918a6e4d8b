// The colour picker: all 256 palette entries of the 320x200 256-colour mode as a spectrum, a
// marker moved along them by the keyboard, the marked entry as a band with its red, green and
// blue values, and two more bands kept with the keys 1 and 2 for comparison. Ends with Esc.
#pragma once

#include <string_view>

#include "console/console.h"

namespace colorpick {

using console::operator""_cp;

// The title line, exactly the 40 cells of one text row of the 256-colour mode.
inline constexpr auto kTitle = "Bitte Farben auswählen     1/2-markieren"_cp;
static_assert(kTitle.size() == 40);

// The whole program: start-up drawing, the key loop, text mode again on Esc.
void run_colorpick();

}  // namespace colorpick
