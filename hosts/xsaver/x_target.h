// The X window a screen saver draws into: the root window, a window the daemon gives (its own
// window, or a preview in another client's dialog) or a window of its own; the scaled picture put
// into its 4:3 box through a shared-memory image of the box's size where the server offers one,
// else sent over the connection, and only the parts a change of the picture touches. The bars
// around the box are filled by the server.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "hosts/common/scaler.h"
#include "hosts/x11/shared_image.h"
#include "hosts/xsaver/saver_options.h"
#include "pc/render.h"

namespace host::xsaver {

class XTarget {
 public:
  // Opens the display and takes the window; ok() says whether that worked, error() why not.
  XTarget(const SaverOptions& options, const char* title);
  ~XTarget();
  XTarget(const XTarget&) = delete;
  XTarget& operator=(const XTarget&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int connection_fd() const { return ConnectionNumber(display_); }

  // Takes the events that came: size changes and exposures ask for a whole picture next time.
  // False when the window is gone (destroyed, or closed by the user).
  bool handle_events();
  // Whether events wait in the queue already (read while a picture was sent), which a wait on
  // the connection would not see.
  bool has_queued_events() const { return XEventsQueued(display_, QueuedAlready) > 0; }
  // Whether the whole picture must be drawn at the next show.
  bool needs_full() const { return full_; }
  // Draws the picture (only its changed parts, unless a whole one is due) and sends it.
  void show(const pc::Picture& picture);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool choose_window(const SaverOptions& options, const char* title);
  // The image for the box of the window's present size.
  bool make_image();

  ::Display* display_ = nullptr;
  Window window_ = 0;
  bool own_window_ = false;
  Atom delete_window_ = 0;
  int width_ = 0;
  int height_ = 0;
  host::Rect box_;  // the 4:3 box in the window, the image's size
  std::unique_ptr<host::x11::SharedImage> image_;
  bool full_ = true;
  bool gone_ = false;
  host::Scaler scaler_;
  std::string error_;
};

}  // namespace host::xsaver
