#include "hosts/sdl/x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace console {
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

}  // namespace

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
    // make a stale name from a manager that died an X error, which ends the process.)
    running =
        check != 0 && supporting_window(x, display, x.default_root_window(display), check) != 0;
  }
  dlclose(library);
  return running;
}

}  // namespace console
