// Times a screen saver from its start to its whole first picture, as the X server sees it: the
// first damage inside the 4:3 box that reaches its last rows (a whole picture is sent from the top
// down). The saver draws into the root window (-root) or into a window of the given size made
// here (-window-id); it is ended with SIGTERM once timed.
//
//   e2e_saver_probe <saver> root|WIDTHxHEIGHT
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  unsigned width = 0;
  unsigned height = 0;
  const bool root = argc == 3 && std::string(argv[2]) == "root";
  if (argc != 3 || (!root && std::sscanf(argv[2], "%ux%u", &width, &height) != 2)) {
    std::fprintf(stderr, "usage: %s <saver> root|WIDTHxHEIGHT\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0;
  int damage_error = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "saver_probe: no display with the DAMAGE extension\n");
    return 1;
  }
  Window window = DefaultRootWindow(display);
  if (!root) {
    window = XCreateSimpleWindow(display, window, 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int box_width = attributes.width;
  int box_height = attributes.height;
  if (box_width * 3 > box_height * 4) {
    box_width = box_height * 4 / 3;
  } else {
    box_height = box_width * 3 / 4;
  }
  const int box_x = (attributes.width - box_width) / 2;
  const int box_bottom = (attributes.height + box_height) / 2;
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  XDamageSubtract(display, damage, None, None);
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  const auto start = std::chrono::steady_clock::now();
  const pid_t saver = fork();
  if (saver == 0) {
    if (root) {
      execl(argv[1], argv[1], "-root", static_cast<char*>(nullptr));
    } else {
      execl(argv[1], argv[1], "-window-id", id, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) {
      continue;
    }
    const auto& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    // Inside the box: the bars' filling is reported as the extent of all four, the whole window.
    if (area.x >= box_x && area.x + area.width <= box_x + box_width &&
        area.y + area.height >= box_bottom) {
      break;
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f\n", ms);
  kill(saver, SIGTERM);
  int status = 0;
  waitpid(saver, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
