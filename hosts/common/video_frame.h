// The pictures of a video recording at the clip's fixed size: each picture scaled with the
// window's scaler into a 4:3 box centred in the frame (black bars where the frame's shape
// differs), only where the picture changed, and the changed parts converted to the encoder's
// pixels: 4:2:0 YUV (BT.709, limited range) for lossy codecs, or the RGB pixels as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/render.h"

namespace host {

class VideoFrame {
 public:
  VideoFrame(int width, int height, ScaleMode mode);

  // Whether the picture changes the frame: a new size, or a change mark.
  bool changes(const pc::Picture& picture) const;
  // Scales what changed of the picture (all of it after a change of size or without marks) into
  // the frame; false when nothing changed.
  bool update(const pc::Picture& picture);

  int width() const { return width_; }
  int height() const { return height_; }
  // The scaled pixels, 0x00RRGGBB, width() a row.
  const std::vector<std::uint32_t>& rgb() const { return rgb_; }
  // The areas that changed since the last take_changes.
  std::vector<Rect> take_changes();

  // Converts areas of the frame into 4:2:0 planes (luma pitch y_pitch, chroma pitch c_pitch);
  // the areas are widened to even coordinates.
  void to_yuv(const std::vector<Rect>& areas, std::uint8_t* y, int y_pitch, std::uint8_t* u,
              std::uint8_t* v, int c_pitch) const;

 private:
  int width_;
  int height_;
  ScaleMode mode_;
  Scaler scaler_;
  int picture_width_ = 0;
  int picture_height_ = 0;
  std::vector<std::uint32_t> rgb_;
  std::vector<Rect> changes_;
};

}  // namespace host
