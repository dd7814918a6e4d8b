// The screen-saver launcher: its main sequence and the four savers it starts.
#pragma once

namespace saverpick {

using Saver = void (*)();

// The savers in the order of the menu's answers 1 to 4.
struct SaverTable {
  Saver first;
  Saver second;
  Saver third;
  Saver other;
};

// The whole program: prompt, answer, one saver, clean text screen, end.
void run_saverpick();
// The same with other savers, so the dispatch can be watched.
void run_menu(const SaverTable& savers);

// Each saver runs until a key is pressed and consumes that key.
void lines_and_orbits();
void star_field();
void spinning_spokes();
void bouncing_comets();

}  // namespace saverpick
