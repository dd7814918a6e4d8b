/*
 * Runs the viewer in a window and returns the host's result.
 */
#include "console/sdl_host.h"
#include "wirebox/wirebox.h"

int main() { return console::run_in_window("wirebox", wirebox::run_wirebox); }
