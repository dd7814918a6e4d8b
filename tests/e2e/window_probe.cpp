// Watches a program's window from outside, as the X server sees it: counts the frames it draws
// (bursts of damage to the window) and times key strokes to the first change of the picture.
//
//   e2e_window_probe <window id> frames <seconds>
//   e2e_window_probe <window id> keys <count> <key name> [pause ms]
//
// Each damage notification carries the server's time of the update it reports, which does not
// depend on when this probe gets to read it. The updates of one frame come within a millisecond
// of each other, or a few when the server is kept from running between them on a loaded machine;
// frames are at least 14 ms apart (70 Hz), so an update more than half of that after the first
// of a frame starts the next one.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Probe {
  Display* display = nullptr;
  Window window = 0;
  int damage_event = 0;
  Damage damage = 0;

  // Waits for the next damage notification until the deadline; false when none came. The
  // server's time of the update goes to *server_ms.
  bool wait_damage(Clock::time_point deadline, Time* server_ms = nullptr) {
    while (true) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damage_event + XDamageNotify) {
          if (server_ms != nullptr) {
            *server_ms = reinterpret_cast<XDamageNotifyEvent*>(&event)->timestamp;
          }
          return true;
        }
      }
      const double left = ms_between(Clock::now(), deadline);
      if (left <= 0) {
        return false;
      }
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, std::max(1, static_cast<int>(left)));
    }
  }

  // Forgets the damage seen so far, so the next change gives a fresh notification. A change
  // that comes between the subtraction and the end of the round trip leaves the damage non-empty
  // with its one notification among those dropped here, and no notification would ever come
  // again: so this clears again until a round trip brings none.
  void clear() {
    bool notified = true;
    while (notified) {
      XDamageSubtract(display, damage, None, None);
      XSync(display, False);
      notified = false;
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        notified = notified || event.type == damage_event + XDamageNotify;
      }
    }
  }
};

int count_frames(Probe& probe, double seconds) {
  probe.clear();
  const Clock::time_point start = Clock::now();
  const Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Server times are milliseconds that wrap after 49 days: differences as unsigned stay right.
  std::vector<std::uint32_t> frame_starts;
  Time server_ms = 0;
  while (probe.wait_damage(end, &server_ms)) {
    const auto at = static_cast<std::uint32_t>(server_ms);
    if (frame_starts.empty() || at - frame_starts.back() > 7) {
      frame_starts.push_back(at);
    }
    XDamageSubtract(probe.display, probe.damage, None, None);
  }
  double longest_gap = 0;
  for (std::size_t i = 1; i < frame_starts.size(); ++i) {
    longest_gap = std::max(longest_gap, static_cast<double>(frame_starts[i] - frame_starts[i - 1]));
  }
  std::printf("frames:        %zu in %.1f s (%.1f a second), longest gap %.1f ms\n",
              frame_starts.size(), seconds, static_cast<double>(frame_starts.size()) / seconds,
              longest_gap);
  return 0;
}

int time_keys(Probe& probe, int count, const char* key_name, int pause_ms) {
  const KeySym sym = XStringToKeysym(key_name);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(probe.display, sym);
  if (code == 0) {
    std::fprintf(stderr, "window_probe: unknown key %s\n", key_name);
    return 2;
  }
  std::vector<double> latencies;
  int missed = 0;
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    probe.clear();
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(probe.display, code, True, CurrentTime);
    XTestFakeKeyEvent(probe.display, code, False, CurrentTime);
    XFlush(probe.display);
    if (probe.wait_damage(pressed + std::chrono::milliseconds(500))) {
      latencies.push_back(ms_between(pressed, Clock::now()));
    } else {
      ++missed;
    }
  }
  if (latencies.empty()) {
    std::printf("key to picture: no change seen after %d keys\n", count);
    return 1;
  }
  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  std::printf("key to picture: median %.2f ms, worst %.2f ms over %zu keys (%d without change)\n",
              sorted[sorted.size() / 2], sorted.back(), sorted.size(), missed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s <window id> frames <seconds>\n"
                 "       %s <window id> keys <count> <key name> [pause ms]\n",
                 argv[0], argv[0]);
    return 2;
  }
  Probe probe;
  probe.display = XOpenDisplay(nullptr);
  if (probe.display == nullptr) {
    std::fprintf(stderr, "window_probe: cannot open the display\n");
    return 1;
  }
  int damage_error = 0;
  int major = 0;
  int minor = 0;
  if (!XDamageQueryExtension(probe.display, &probe.damage_event, &damage_error) ||
      !XTestQueryExtension(probe.display, &damage_error, &damage_error, &major, &minor)) {
    std::fprintf(stderr, "window_probe: the X server lacks the DAMAGE or XTEST extension\n");
    return 1;
  }
  probe.window = std::strtoul(argv[1], nullptr, 0);
  probe.damage = XDamageCreate(probe.display, probe.window, XDamageReportNonEmpty);
  const std::string what = argv[2];
  int status = 2;
  if (what == "frames") {
    status = count_frames(probe, std::atof(argv[3]));
  } else if (what == "keys" && argc >= 5) {
    status = time_keys(probe, std::atoi(argv[3]), argv[4], argc >= 6 ? std::atoi(argv[5]) : 200);
  } else {
    std::fprintf(stderr, "window_probe: unknown request %s\n", what.c_str());
  }
  XDamageDestroy(probe.display, probe.damage);
  XCloseDisplay(probe.display);
  return status;
}
