/*
 * Hands the picker to the window host, whose result becomes the exit status.
 */
#include "colorpick/colorpick.h"
#include "console/sdl_host.h"

int main() { return console::run_in_window("colorpick", colorpick::run_colorpick); }
