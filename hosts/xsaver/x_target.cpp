#include "hosts/xsaver/x_target.h"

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
const char* saver_name = "screen saver";  // for the line about a lost display

int on_x_error(::Display* /*display*/, XErrorEvent* event) {
  if ((event->error_code == BadWindow || event->error_code == BadDrawable) &&
      event->resourceid == watched_window) {
    watched_window_gone = true;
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
  // The pictures go through a connection of their own (see hosts/x11/shared_image.h).
  host::x11::SharedImageOptions image_options;
  image_options.shared_memory = std::getenv("FENDRAK_SAVER_NO_SHM") == nullptr;
  image_ = host::x11::SharedImage::open(DisplayString(display_), window_, image_options, error_);
  if (image_ == nullptr) {
    return;
  }
  if (!make_image()) {
    error_ = "cannot make an image of " + std::to_string(width_) + "x" + std::to_string(height_);
  }
}

XTarget::~XTarget() {
  if (display_ == nullptr) {
    return;
  }
  image_.reset();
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
  width_ = attributes.width;
  height_ = attributes.height;
  const Visual* visual = attributes.visual;
  if (visual->c_class != TrueColor || (attributes.depth != 24 && attributes.depth != 32) ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    error_ = "the window's visual is not 24-bit true colour";
    return false;
  }
  return true;
}

bool XTarget::make_image() {
  box_ = host::fit_4_by_3(width_, height_);
  if (box_.width <= 0 || box_.height <= 0) {
    return true;  // nothing to draw into until the window has a size
  }
  image_->wait_until_read();
  return image_->resize(box_.width, box_.height);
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

void XTarget::show(const pc::Picture& picture) {
  if (box_.width <= 0 || box_.height <= 0 || image_->width() != box_.width ||
      image_->height() != box_.height || picture.width <= 0 || picture.height <= 0) {
    return;
  }
  bool full = scaler_.configure(host::ScaleMode::sharp, picture.width, picture.height,
                                host::Rect{0, 0, box_.width, box_.height}) ||
              full_;
  full_ = false;
  // The pixels of the last picture are the server's until it has read them.
  image_->wait_until_read();
  if (full) {
    image_->fill_black(host::bars_around(box_, width_, height_));
  }
  // A whole picture goes in bands of rows, each sent as soon as it is scaled: the server copies
  // one while the next is scaled.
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
  for (const host::Rect& area : areas) {
    const host::Rect out = scaler_.output_area(area);
    if (out.width > 0 && out.height > 0) {
      scaler_.scale(picture, out, image_->pixels(), image_->pitch());
      // Image coordinates are the box's; the window's are offset by the box's corner.
      image_->put(out, box_.x + out.x, box_.y + out.y);
      if (full) {
        image_->send();
      }
    }
  }
  image_->send();
}

}  // namespace host::xsaver
