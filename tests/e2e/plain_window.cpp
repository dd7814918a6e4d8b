// A plain window of another client for a screen saver to draw into, as a settings dialog's
// preview is: no children, black, 200x150 at the top left unless a size is given. It prints its
// id once mapped and lives until it is killed or its display goes.
//
//   e2e_plain_window [WIDTHxHEIGHT]
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  unsigned width = 200;
  unsigned height = 150;
  if (argc == 2 && std::sscanf(argv[1], "%ux%u", &width, &height) != 2) {
    std::fprintf(stderr, "usage: %s [WIDTHxHEIGHT]\n", argv[0]);
    return 2;
  }
  XSetIOErrorHandler([](Display*) -> int { std::exit(0); });  // the display went: done
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "plain_window: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                          BlackPixel(display, screen), BlackPixel(display, screen));
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  while (true) {
    XNextEvent(display, &event);  // ends the process when the display goes
  }
}
