#include "hosts/x11/shared_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>

namespace host::x11 {
namespace {

// Errors of one connection caught while it is set up (a window that is not there, shared memory
// the server cannot attach); those of other connections go on to the handler in force before.
// Xlib's handler is one for the whole process, so it is only borrowed for those moments.
::Display* trapped_display = nullptr;
bool trapped_error = false;
XErrorHandler handler_before_trap = nullptr;

int on_trapped_error(::Display* display, XErrorEvent* event) {
  if (display == trapped_display) {
    trapped_error = true;
    return 0;
  }
  return handler_before_trap != nullptr ? handler_before_trap(display, event) : 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(::Display* display) {
    trapped_display = display;
    trapped_error = false;
    handler_before_trap = XSetErrorHandler(on_trapped_error);
  }
  ~ErrorTrap() {
    XSetErrorHandler(handler_before_trap);
    trapped_display = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Whether a request sent so far failed (waits for the server's answers).
  bool failed() {
    XSync(trapped_display, False);
    return trapped_error;
  }
};

XImage* as_image(void* image) { return static_cast<XImage*>(image); }

}  // namespace

struct SharedImage::Segment {
  XShmSegmentInfo info{};
};

std::unique_ptr<SharedImage> SharedImage::open(const char* display_name, unsigned long window,
                                               const SharedImageOptions& options,
                                               std::string& error) {
  std::unique_ptr<SharedImage> image(new SharedImage());
  image->display_ = XOpenDisplay(display_name);
  if (image->display_ == nullptr) {
    error = "cannot connect to the display";
    return nullptr;
  }
  ::Display* display = image->display_;
  image->window_ = window;
  image->options_ = options;
  XWindowAttributes attributes{};
  {
    ErrorTrap trap(display);
    const Status got = XGetWindowAttributes(display, window, &attributes);
    if (got == 0 || trap.failed()) {
      error = "no such window";
      return nullptr;
    }
  }
  // A direct-colour visual (which SDL may give its windows) shows the same pixels through the
  // window's colour map, as SDL's own framebuffer relies on.
  const Visual* visual = attributes.visual;
  if ((visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      (attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    error = "the window's visual is not 24-bit colour";
    return nullptr;
  }
  image->visual_ = attributes.visual;
  image->depth_ = attributes.depth;
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, BlackPixel(display, XScreenNumberOfScreen(attributes.screen)));
  image->gc_ = gc;
  image->shared_memory_possible_ = options.shared_memory && XShmQueryExtension(display) == True;
  if (!image->shared_memory_possible_ && !options.over_connection) {
    error = options.shared_memory ? "the display has no shared memory images"
                                  : "shared memory images are turned off";
    return nullptr;
  }
  image->shared_ = image->shared_memory_possible_;
  return image;
}

std::string SharedImage::name_of(_XDisplay* display) {
  const char* name = XDisplayString(display);
  return name != nullptr ? name : "";
}

SharedImage::~SharedImage() {
  if (display_ == nullptr) {
    return;
  }
  free_image();
  if (gc_ != nullptr) {
    XFreeGC(display_, static_cast<GC>(gc_));
  }
  XCloseDisplay(display_);
}

bool SharedImage::resize(int width, int height) {
  free_image();
  if (width <= 0 || height <= 0) {
    return false;
  }
  auto* visual = static_cast<Visual*>(visual_);
  const auto depth = static_cast<unsigned>(depth_);
  if (shared_memory_possible_) {
    segment_ = std::make_unique<Segment>();
    XShmSegmentInfo& info = segment_->info;
    XImage* image = XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    info.shmid = -1;
    if (image != nullptr && image->bits_per_pixel == 32) {
      info.shmid =
          shmget(IPC_PRIVATE,
                 static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height),
                 IPC_CREAT | 0600);
    }
    if (info.shmid >= 0) {
      info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
      info.readOnly = False;
      bool attached = false;
      if (info.shmaddr != reinterpret_cast<char*>(-1)) {
        ErrorTrap trap(display_);
        attached = XShmAttach(display_, &info) == True && !trap.failed();
      }
      // Marked for removal at once: the segment goes with the last process that has it attached,
      // however this one ends.
      shmctl(info.shmid, IPC_RMID, nullptr);
      if (attached) {
        adopt(image, true);
        return true;
      }
      if (info.shmaddr != reinterpret_cast<char*>(-1)) {
        shmdt(info.shmaddr);
      }
    }
    if (image != nullptr) {
      image->data = nullptr;
      XDestroyImage(image);
    }
    segment_.reset();
    // The server cannot read this process's memory (it runs on another machine, or refuses).
    shared_memory_possible_ = false;
    shared_ = false;
    if (!options_.over_connection) {
      return false;
    }
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  char* data = static_cast<char*>(std::calloc(bytes, 1));
  if (data == nullptr) {
    return false;
  }
  XImage* image = XCreateImage(display_, visual, depth, ZPixmap, 0, data,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr || image->bits_per_pixel != 32) {
    if (image != nullptr) {
      XDestroyImage(image);  // frees the data too
    } else {
      std::free(data);
    }
    return false;
  }
  adopt(image, false);
  return true;
}

void SharedImage::adopt(void* made, bool shared) {
  auto* image = static_cast<XImage*>(made);
  image_ = image;
  shared_ = shared;
  pixels_ = reinterpret_cast<std::uint32_t*>(image->data);
  pitch_ = image->bytes_per_line / 4;
  width_ = image->width;
  height_ = image->height;
}

void SharedImage::free_image() {
  puts_.clear();
  if (image_ == nullptr) {
    return;
  }
  XImage* image = as_image(image_);
  if (shared_) {
    XShmDetach(display_, &segment_->info);
    XSync(display_, True);  // the server has let go of the segment
    shmdt(segment_->info.shmaddr);
    image->data = nullptr;
    segment_.reset();
  }
  XDestroyImage(image);  // frees the data of an image sent over the connection
  image_ = nullptr;
  pixels_ = nullptr;
  pitch_ = 0;
  width_ = 0;
  height_ = 0;
  awaited_ = 0;
}

void SharedImage::wait_until_read() {
  if (awaited_ == 0) {
    return;
  }
  // What the server has sent is read without waiting; the completion of the last put is usually
  // among it, a frame after it was sent. Only when it is not does this wait for the server.
  XEventsQueued(display_, QueuedAfterReading);
  if (LastKnownRequestProcessed(display_) < awaited_) {
    ++waited_;
    XSync(display_, False);
  }
  // The connection selects no events: what it holds are completions, all read now.
  XEvent event;
  while (XQLength(display_) > 0) {
    XNextEvent(display_, &event);
  }
  awaited_ = 0;
}

void SharedImage::fill_black(const std::vector<host::Rect>& areas) {
  std::vector<XRectangle> rects;
  for (const host::Rect& area : areas) {
    if (area.width > 0 && area.height > 0) {
      rects.push_back({static_cast<short>(area.x), static_cast<short>(area.y),
                       static_cast<unsigned short>(area.width),
                       static_cast<unsigned short>(area.height)});
    }
  }
  if (!rects.empty()) {
    XFillRectangles(display_, window_, static_cast<GC>(gc_), rects.data(),
                    static_cast<int>(rects.size()));
  }
}

void SharedImage::put(const host::Rect& area, int window_x, int window_y) {
  if (image_ != nullptr && area.width > 0 && area.height > 0) {
    puts_.push_back({area, window_x, window_y});
  }
}

void SharedImage::send() {
  auto* gc = static_cast<GC>(gc_);
  XImage* image = as_image(image_);
  for (std::size_t i = 0; i < puts_.size(); ++i) {
    const Put& p = puts_[i];
    const auto width = static_cast<unsigned>(p.area.width);
    const auto height = static_cast<unsigned>(p.area.height);
    ++areas_put_;
    pixels_put_ += std::uint64_t{width} * height;
    if (shared_) {
      // Only the last put asks for a completion: the server reads the requests in order.
      const bool last = i + 1 == puts_.size();
      if (last) {
        awaited_ = NextRequest(display_);
      }
      XShmPutImage(display_, window_, gc, image, p.area.x, p.area.y, p.x, p.y, width, height,
                   last ? True : False);
    } else {
      XPutImage(display_, window_, gc, image, p.area.x, p.area.y, p.x, p.y, width, height);
    }
  }
  puts_.clear();
  ++sent_;
  XFlush(display_);
}

}  // namespace host::x11
