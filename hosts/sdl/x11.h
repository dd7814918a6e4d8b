// What only the X11 display server needs: whether a window manager runs (without one, full
// screen is done by the window itself), and which protocol errors are harmless. The X11 library
// is the one SDL loads, so nothing of X11 is linked in.
#pragma once

#include <SDL.h>

namespace host::sdl {

// False only on X11 without a window manager that follows the desktop standards (one that sets
// _NET_SUPPORTING_WM_CHECK); other systems always have one.
bool window_manager_running(SDL_Window* window);

// From now on an X11 protocol error about a window or drawable that no longer exists is no reason
// to end the process: it is ignored (with verbose, told in one line on standard error). Any other
// error goes on to the handler that was in force, which ends the process. Called before SDL starts
// its X11 driver: SDL's own handler, which it puts in force while the driver runs, hands errors on
// to the one it found, and SDL puts that one back before it closes its connections, when a
// request still in flight (SDL's wake-up message to a window just destroyed) may yet fail. Does
// nothing where no X11 display is set.
void tolerate_x11_errors_about_gone_windows(bool verbose);

}  // namespace host::sdl
