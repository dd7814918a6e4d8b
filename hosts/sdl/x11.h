// What only the X11 display server needs: whether a window manager runs (without one, full
// screen is done by the window itself). The X11 library is the one SDL has loaded already, so
// nothing of X11 is linked in.
#pragma once

#include <SDL.h>

namespace console {

// False only on X11 without a window manager that follows the desktop standards (one that sets
// _NET_SUPPORTING_WM_CHECK); other systems always have one.
bool window_manager_running(SDL_Window* window);

}  // namespace console
