#include "hosts/xsaver/x_target.h"

#include <sys/ipc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/common/geometry.h"

namespace host::xsaver {
namespace {

// The window that an X error concerned, for the handler below: a BadWindow or BadDrawable on it
// means the window is gone (a preview's dialog closed it), which ends the saver.
Window watched_window = 0;
bool watched_window_gone = false;
// Set while the server attaches the shared image: an error then means it cannot (a server on
// another host, or one without shared memory), and the picture goes over the connection.
bool attaching_shm = false;
bool shm_failed = false;
const char* saver_name = "screen saver";  // for the line about a lost display

int on_x_error(::Display* /*display*/, XErrorEvent* event) {
  if ((event->error_code == BadWindow || event->error_code == BadDrawable) &&
      event->resourceid == watched_window) {
    watched_window_gone = true;
  } else if (attaching_shm) {
    shm_failed = true;
  }
  return 0;
}

// The connection lost: the server ended or the display was closed. Xlib ends the process after
// this handler returns, so the line and the status are given here.
int on_io_error(::Display* /*display*/) {
  std::fprintf(stderr, "%s: the display closed\n", saver_name);
  std::_Exit(1);
}

}  // namespace

XTarget::XTarget(const SaverOptions& options, const char* title) {
  display_ = XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str());
  if (display_ == nullptr) {
    const char* name = options.display.empty() ? std::getenv("DISPLAY") : options.display.c_str();
    error_ = "cannot open the display '" + std::string(name != nullptr ? name : "") + "'";
    return;
  }
  saver_name = title;
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  if (!choose_window(options, title)) {
    return;
  }
  watched_window = window_;
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
  use_shm_ = XShmQueryExtension(display_) == True && std::getenv("FENDRAK_SAVER_NO_SHM") == nullptr;
  if (!make_image()) {
    error_ = "cannot make an image of " + std::to_string(width_) + "x" + std::to_string(height_);
  }
}

XTarget::~XTarget() {
  if (display_ == nullptr) {
    return;
  }
  free_image();
  if (gc_ != nullptr) {
    XFreeGC(display_, gc_);
  }
  if (own_window_ && window_ != 0) {
    XDestroyWindow(display_, window_);
  }
  XCloseDisplay(display_);
  watched_window = 0;
}

bool XTarget::choose_window(const SaverOptions& options, const char* title) {
  const int screen = DefaultScreen(display_);
  if (options.target == SaverOptions::Target::own_window) {
    const unsigned long black = BlackPixel(display_, screen);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 640, 480, 0, black,
                                  black);
    own_window_ = true;
    XStoreName(display_, window_, title);
    delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &delete_window_, 1);
    XMapWindow(display_, window_);
  } else {
    window_ = options.target == SaverOptions::Target::root ? RootWindow(display_, screen)
                                                           : options.window_id;
  }
  // Size changes and exposures of the window, whoever made it; selecting them does not take
  // anything from its owner.
  watched_window = window_;
  XWindowAttributes attributes{};
  XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
  if (XGetWindowAttributes(display_, window_, &attributes) == 0 || watched_window_gone) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window_));
    error_ = std::string("no window ") + id;
    return false;
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  width_ = attributes.width;
  height_ = attributes.height;
  if (visual_->c_class != TrueColor || (depth_ != 24 && depth_ != 32) ||
      visual_->red_mask != 0xFF0000 || visual_->green_mask != 0xFF00 ||
      visual_->blue_mask != 0xFF) {
    error_ = "the window's visual is not 24-bit true colour";
    return false;
  }
  return true;
}

bool XTarget::make_image() {
  free_image();
  box_ = host::fit_4_by_3(width_, height_);
  const int width = box_.width;
  const int height = box_.height;
  if (width <= 0 || height <= 0) {
    return true;  // nothing to draw into until the window has a size
  }
  if (use_shm_) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &shm_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image_ != nullptr) {
      shm_.shmid = shmget(
          IPC_PRIVATE,
          static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height),
          IPC_CREAT | 0600);
    }
    if (image_ != nullptr && shm_.shmid >= 0) {
      shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
      shm_.readOnly = False;
      shm_failed = false;
      attaching_shm = true;
      const bool attached =
          shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_) == True;
      XSync(display_, False);
      attaching_shm = false;
      // Marked for removal at once: the segment goes with the last process that has it attached,
      // however this one ends.
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      if (attached && !shm_failed) {
        return true;
      }
      if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
        shmdt(shm_.shmaddr);
      }
    }
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    use_shm_ = false;  // sent over the connection from now on
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  char* data = static_cast<char*>(std::calloc(bytes, 1));
  if (data == nullptr) {
    return false;
  }
  image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image_ == nullptr) {
    std::free(data);
    return false;
  }
  return true;
}

void XTarget::free_image() {
  if (image_ == nullptr) {
    return;
  }
  if (use_shm_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
  }
  XDestroyImage(image_);  // frees the data of an image sent over the connection
  image_ = nullptr;
}

bool XTarget::handle_events() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == window_ &&
        (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
      width_ = event.xconfigure.width;
      height_ = event.xconfigure.height;
      if (!make_image()) {
        return false;
      }
      full_ = true;
    } else if (event.type == Expose && event.xexpose.count == 0) {
      full_ = true;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
      gone_ = true;
    } else if (event.type == ClientMessage && own_window_ &&
               static_cast<Atom>(event.xclient.data.l[0]) == delete_window_) {
      gone_ = true;
    }
  }
  return !gone_ && !watched_window_gone;
}

void XTarget::put(int x, int y, int width, int height) {
  // Image coordinates are the box's; the window's are offset by the box's corner.
  if (use_shm_) {
    XShmPutImage(display_, window_, gc_, image_, x, y, box_.x + x, box_.y + y,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
  } else {
    XPutImage(display_, window_, gc_, image_, x, y, box_.x + x, box_.y + y,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
}

void XTarget::show(const pc::Picture& picture) {
  if (image_ == nullptr || picture.width <= 0 || picture.height <= 0) {
    return;
  }
  bool full = scaler_.configure(host::ScaleMode::sharp, picture.width, picture.height,
                                host::Rect{0, 0, box_.width, box_.height}) ||
              full_;
  full_ = false;
  if (full) {
    const XRectangle bars[] = {
        {0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(box_.y)},
        {0, static_cast<short>(box_.y + box_.height), static_cast<unsigned short>(width_),
         static_cast<unsigned short>(height_ - box_.y - box_.height)},
        {0, static_cast<short>(box_.y), static_cast<unsigned short>(box_.x),
         static_cast<unsigned short>(box_.height)},
        {static_cast<short>(box_.x + box_.width), static_cast<short>(box_.y),
         static_cast<unsigned short>(width_ - box_.x - box_.width),
         static_cast<unsigned short>(box_.height)},
    };
    XFillRectangles(display_, window_, gc_, const_cast<XRectangle*>(bars), 4);
  }
  // A whole picture goes in bands of rows, each sent as soon as it is scaled.
  std::vector<host::Rect> areas;
  if (full) {
    constexpr int kBands = 8;
    for (int band = 0; band < kBands; ++band) {
      const int top = picture.height * band / kBands;
      const int bottom = picture.height * (band + 1) / kBands;
      areas.push_back({0, top, picture.width, bottom - top});
    }
  } else {
    areas = host::changed_tile_areas(picture);
  }
  auto* pixels = reinterpret_cast<std::uint32_t*>(image_->data);
  const std::ptrdiff_t pitch = image_->bytes_per_line / 4;
  for (const host::Rect& area : areas) {
    const host::Rect out = scaler_.output_area(area);
    if (out.width > 0 && out.height > 0) {
      scaler_.scale(picture, out, pixels, pitch);
      put(out.x, out.y, out.width, out.height);
      if (full) {
        XFlush(display_);  // the server copies this band while the next is scaled
      }
    }
  }
  // The server has read the shared image before the next picture is drawn into it.
  if (use_shm_) {
    XSync(display_, False);
  } else {
    XFlush(display_);
  }
}

}  // namespace host::xsaver
