/*
 * Draws pictures by scaling them into a shared-memory image that the X server copies into the
 * window. Opening tries a small image first, so a failure leaves the caller free to choose another
 * canvas. Each draw settles the window and box sizes, plans what changed, waits until the server
 * has read the last picture, then paints, puts the changed areas and sends them.
 */
#include "hosts/sdl/x_image_canvas.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"

namespace host::sdl {

std::unique_ptr<XImageCanvas> XImageCanvas::open(SDL_Window* window, std::string& reason) {
  const char* off = std::getenv("FENDRAK_WINDOW_NO_SHM");
  // Unset, empty or anything starting with 0 leaves shared memory on; "1" or "yes" turns it off.
  if (off != nullptr && *off != '\0' && *off != '0') {
    reason = "shared memory images turned off (FENDRAK_WINDOW_NO_SHM)";
    return nullptr;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    reason = "not an X11 window";
    return nullptr;
  }
  const std::string name = host::x11::SharedImage::name_of(info.info.x11.display);
  host::x11::SharedImageOptions options;
  options.over_connection = false;  // then SDL's framebuffer, which does the same
  std::string error;
  std::unique_ptr<host::x11::SharedImage> image =
      host::x11::SharedImage::open(name.c_str(), info.info.x11.window, options, error);
  // Whether the server can attach this process's memory shows only with a first image.
  if (image != nullptr && !image->resize(4, 3)) {
    image.reset();
    error = "the display cannot attach shared memory";
  }
  if (image == nullptr) {
    reason = error;
    return nullptr;
  }
  return std::unique_ptr<XImageCanvas>(new XImageCanvas(window, std::move(image)));
}

XImageCanvas::~XImageCanvas() {
  const char* trace = std::getenv("FENDRAK_HOST_TRACE");
  if (trace != nullptr && std::string(trace) == "1") {
    std::fprintf(stderr, "host: %llu of %llu pictures waited for the X server to read the last\n",
                 static_cast<unsigned long long>(image_->waited()),
                 static_cast<unsigned long long>(image_->sent()));
    std::fprintf(stderr, "host: %llu areas of %llu pixels put in all\n",
                 static_cast<unsigned long long>(image_->areas_put()),
                 static_cast<unsigned long long>(image_->pixels_put()));
  }
}

// False means nothing was sent. The sizes kept here may already be updated by then, so the caller
// must ask for a full draw next time, as Window::show does.
bool XImageCanvas::draw(const pc::Picture& picture, host::ScaleMode mode, bool full) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) {
    return false;
  }
  // Checked apart from the box: the box can keep its size while its place and the bars change.
  if (width != window_width_ || height != window_height_) {
    window_width_ = width;
    window_height_ = height;
    full = true;
  }
  const host::Rect box = host::picture_box(mode, picture.width, picture.height, width, height);
  if (box.width <= 0 || box.height <= 0) {
    return false;
  }
  if (box.width != image_->width() || box.height != image_->height()) {
    // The server may still be reading the memory that resizing replaces.
    image_->wait_until_read();
    if (!image_->resize(box.width, box.height)) {
      return false;
    }
    full = true;
  }
  // The image holds the box alone: its coordinates are the box's.
  const host::Rect image_area{0, 0, box.width, box.height};
  // configure stands first so that it runs even when full is already true.
  full = painter_.configure(mode, picture, image_area) || full;
  Painter::Plan plan = painter_.plan(picture, full, overlay_pieces(image_area));
  // True, since the window is already up to date; false would force a full redraw.
  if (plan.empty()) {
    return true;
  }
  image_->wait_until_read();
  if (full) {
    image_->fill_black(host::bars_around(box, width, height));
  }
  std::vector<host::Rect> painted =
      painter_.paint(picture, plan, image_->pixels(), image_->pitch());
  if (full) {
    painted.assign(1, image_area);
  } else {
    // The display server takes each rect as a request of its own: nearby rects go as one.
    painted = host::join_nearby(std::move(painted), host::kPixelsPerServerRequest);
  }
  // From image to window coordinates: with the box at x 80, an area at x 10 lands at x 90.
  for (const host::Rect& area : painted) {
    image_->put(area, box.x + area.x, box.y + area.y);
  }
  image_->send();
  return true;
}

}  // namespace host::sdl
