/*
 * Hands the launcher's main sequence to the SDL host and returns its result.
 */
#include "console/sdl_host.h"
#include "saverpick/savers.h"

int main() { return console::run_in_window("saverpick", saverpick::run_saverpick); }
