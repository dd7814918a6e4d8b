// Asks a window to close as a window manager does (WM_DELETE_WINDOW), so the checks can close the
// programs' windows on an X server that runs no window manager.
//
//   e2e_close_window <window id> [--destroy]
//
// --destroy destroys the window right after the request, as if it went away while the program
// closes it: the program's own requests about it that are still on their way then fail.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool destroy = argc == 3 && std::strcmp(argv[2], "--destroy") == 0;
  if (argc != 2 && !destroy) {
    std::fprintf(stderr, "usage: %s <window id> [--destroy]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "close_window: cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  if (destroy) {
    XDestroyWindow(display, window);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
