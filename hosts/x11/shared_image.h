// An image of 32-bit pixels (0x00RRGGBB) that the X server copies into a part of a window: in
// memory shared with the server where it can attach it (MIT-SHM), else sent over the connection
// when the caller allows that. It keeps a connection of its own to the server, which nothing
// polls: the event the server sends once it has read the shared memory waits in that socket and
// wakes nobody, and the next picture finds it there before it draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/geometry.h"

struct _XDisplay;

namespace host::x11 {

struct SharedImageOptions {
  bool shared_memory = true;    // false: always over the connection
  bool over_connection = true;  // false: without shared memory, no image at all
};

class SharedImage {
 public:
  // Connects to the display (nullptr: $DISPLAY) to draw into window; nullptr, with the reason in
  // error, when the display or the window cannot be had or the window's visual is not 24-bit
  // colour (0xRRGGBB).
  static std::unique_ptr<SharedImage> open(const char* display_name, unsigned long window,
                                           const SharedImageOptions& options, std::string& error);
  // The name of the display another connection is open to, for open.
  static std::string name_of(_XDisplay* display);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // Makes the image width x height (the old one goes, its pixels with it). False when it cannot be
  // made: no memory, or shared memory failed where the connection is not allowed.
  bool resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Whether the image is in shared memory (decided at the first resize).
  bool shared() const { return shared_; }

  // Waits, where it must, until the server has read everything sent from the shared image, so
  // that new pixels drawn now never show in an earlier picture. Call before drawing.
  void wait_until_read();
  // How many pictures were sent, and how often the next had to wait for the server to read one.
  std::uint64_t sent() const { return sent_; }
  std::uint64_t waited() const { return waited_; }
  // How many areas were put, and their pixels, in all.
  std::uint64_t areas_put() const { return areas_put_; }
  std::uint64_t pixels_put() const { return pixels_put_; }
  std::uint32_t* pixels() const { return pixels_; }
  std::ptrdiff_t pitch() const { return pitch_; }

  // Black over the areas of the window (window coordinates), as the next send goes.
  void fill_black(const std::vector<host::Rect>& areas);
  // Copies an area of the image to the window with its corner at window_x, window_y, as the next
  // send goes.
  void put(const host::Rect& area, int window_x, int window_y);
  // Sends what was filled and put since the last send.
  void send();

 private:
  SharedImage() = default;
  void free_image();
  // Takes an XImage just made as the one drawn into (shared: in a shared memory segment).
  void adopt(void* image, bool shared);

  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  int depth_ = 0;
  void* gc_ = nullptr;
  SharedImageOptions options_;
  bool shared_memory_possible_ = false;
  bool shared_ = false;
  struct Segment;
  std::unique_ptr<Segment> segment_;
  void* image_ = nullptr;  // the XImage
  std::uint32_t* pixels_ = nullptr;
  std::ptrdiff_t pitch_ = 0;
  int width_ = 0;
  int height_ = 0;
  struct Put {
    host::Rect area;
    int x;
    int y;
  };
  std::vector<Put> puts_;
  unsigned long awaited_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t waited_ = 0;  // the last shared put's request, until the server has read it
  std::uint64_t areas_put_ = 0;
  std::uint64_t pixels_put_ = 0;
};

}  // namespace host::x11
