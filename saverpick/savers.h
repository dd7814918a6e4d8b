// The screen-saver launcher: its main sequence and the four savers it starts.
#pragma once

namespace saverpick {

// The whole program: prompt, answer, one saver, clean text screen, end.
void run_saverpick();

// Each saver runs until a key is pressed and consumes that key.
void lines_and_orbits();
void star_field();
void spinning_spokes();
void bouncing_comets();

}  // namespace saverpick
