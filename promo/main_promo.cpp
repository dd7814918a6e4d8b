/*
 * Hands the promo edition to the window host to run.
 */
#include "console/sdl_host.h"
#include "promo/promo.h"

int main() { return console::run_in_window("promo", promo::run_promo); }
