#include "hosts/sdl/x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace host::sdl {
namespace {

// The few Xlib functions used, by their C signatures.
using XID = unsigned long;
using Atom = unsigned long;
using InternAtom = Atom (*)(void* display, const char* name, int only_if_exists);
using DefaultRootWindow = XID (*)(void* display);
using GetWindowProperty = int (*)(void* display, XID window, Atom property, long offset,
                                  long length, int remove, Atom type, Atom* actual_type,
                                  int* actual_format, unsigned long* items,
                                  unsigned long* bytes_after, unsigned char** data);
using Free = int (*)(void* data);
constexpr Atom kWindowType = 33;  // XA_WINDOW

// Xlib's description of a failed request.
struct ErrorEvent {
  int type;
  void* display;
  XID resource;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
using ErrorHandler = int (*)(void* display, ErrorEvent* error);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler handler);
constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadDrawable = 9;

struct Xlib {
  InternAtom intern_atom = nullptr;
  DefaultRootWindow default_root_window = nullptr;
  GetWindowProperty get_window_property = nullptr;
  Free free = nullptr;
};

// The window a window's _NET_SUPPORTING_WM_CHECK names, or 0.
XID supporting_window(const Xlib& x, void* display, XID window, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  XID found = 0;
  if (x.get_window_property(display, window, check, 0, 1, 0, kWindowType, &type, &format, &items,
                            &after, &data) == 0 &&
      data != nullptr && type == kWindowType && format == 32 && items == 1) {
    found = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) {
    x.free(data);
  }
  return found;
}

// The handler in force before tolerate_x11_errors_about_gone_windows, for every other error.
std::atomic<ErrorHandler> previous_error_handler{nullptr};
std::atomic<bool> tell_ignored_errors{false};

int on_x11_error(void* display, ErrorEvent* error) {
  if (error->error_code == kBadWindow || error->error_code == kBadDrawable) {
    if (tell_ignored_errors) {
      std::fprintf(stderr,
                   "display: ignored an X11 error about a window that is gone (%s, request %d, "
                   "id 0x%lx)\n",
                   error->error_code == kBadWindow ? "BadWindow" : "BadDrawable",
                   error->request_code, static_cast<unsigned long>(error->resource));
    }
    return 0;
  }
  const ErrorHandler previous = previous_error_handler.load();
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void tolerate_x11_errors_about_gone_windows(bool verbose) {
  tell_ignored_errors = verbose;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0' || previous_error_handler.load() != nullptr) {
    return;
  }
  // Loaded for good: the handler is the library's state, which must outlive SDL's use of it.
  void* library = dlopen("libX11.so.6", RTLD_LAZY);
  const auto set = library != nullptr
                       ? reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"))
                       : nullptr;
  if (set == nullptr) {
    return;
  }
  // Xlib hands back its default handler (which reports and exits) when none was set.
  previous_error_handler = set(on_x11_error);
}

bool window_manager_running(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) {
    return true;
  }
  Xlib x;
  x.intern_atom = reinterpret_cast<InternAtom>(dlsym(library, "XInternAtom"));
  x.default_root_window = reinterpret_cast<DefaultRootWindow>(dlsym(library, "XDefaultRootWindow"));
  x.get_window_property = reinterpret_cast<GetWindowProperty>(dlsym(library, "XGetWindowProperty"));
  x.free = reinterpret_cast<Free>(dlsym(library, "XFree"));
  bool running = true;
  if (x.intern_atom && x.default_root_window && x.get_window_property && x.free) {
    void* display = info.info.x11.display;
    const Atom check = x.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", 1);
    // The manager names a window of its own on the root window. (Asking that window too would
    // make a stale name from a manager that died an X error.)
    running =
        check != 0 && supporting_window(x, display, x.default_root_window(display), check) != 0;
  }
  dlclose(library);
  return running;
}

}  // namespace host::sdl
