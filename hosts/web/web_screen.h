// The picture on the page's canvas: each picture the loop shows, converted to the canvas's byte
// order, and only its changed parts handed to the page (scaled by the module first where the page
// asks for that).
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/render.h"

namespace host::web {

// The canvas the module scales the picture to itself, in device pixels; none (0 x 0) when the
// page scales the native picture (on the GPU, or by the browser).
struct WebOutput {
  int width = 0;
  int height = 0;
  host::ScaleMode mode = host::ScaleMode::sharp;
};

class WebScreen {
 public:
  explicit WebScreen(WebOutput output) : output_(output), output_changed_(output.width > 0) {}

  // Puts a picture on the canvas: its changed parts, or all of it when its size or the canvas's
  // changed.
  void show(const pc::Picture& picture);
  // The canvas changed size or scaling: the whole picture goes to it with the next picture.
  void set_output(WebOutput output);

 private:
  // Scales a changed part of the picture into the canvas's pixels; returns the canvas pixels
  // that changed with it.
  host::Rect scale(const host::Rect& picture_area);

  // The native picture in the canvas's byte order (red, green, blue, alpha): what the page shows
  // or scales, and what the module's scaler scales (it blends byte by byte, whatever their order).
  pc::Picture rgba_;
  WebOutput output_;
  bool output_changed_ = false;
  host::Scaler scaler_;
  std::vector<std::uint32_t> scaled_;  // the canvas's pixels when the module scales, as RGBA bytes
};

}  // namespace host::web
