// Where a picture goes on a screen: the 4:3 frame in an area of any shape, the parts of a picture
// that its last rendering changed, and the screen pixels that a scaled picture area covers.
#pragma once

#include <vector>

#include "pc/render.h"

namespace host {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The largest 4:3 rectangle centred in an area of the given size.
Rect fit_4_by_3(int area_width, int area_height);

// The bars of an area of the given size around a box inside it: above, below, left and right of
// the box, only those that are not empty.
std::vector<Rect> bars_around(const Rect& box, int area_width, int area_height);

// The parts of a picture that its last rendering changed: per band of band_height rows, the
// columns from the first to the last changed pixel (no rect for an unchanged band). A picture
// without change marks counts as changed everywhere.
std::vector<Rect> changed_areas(const pc::Picture& picture, int band_height);

// The parts of a picture that its last rendering changed, from its tile marks: runs of changed
// tiles side by side as one rect, and runs with the same columns in consecutive tile rows joined.
// A picture without tile marks counts as changed everywhere.
std::vector<Rect> changed_tile_areas(const pc::Picture& picture);
// The same from the marks' quarters of tiles: closer to what changed (a line across the picture
// touches about half the pixels of its tiles' quarters that it does of its tiles), in more rects.
std::vector<Rect> changed_quarter_areas(const pc::Picture& picture);
// The same from marks kept apart from a picture of width x height pixels, in the layout of its
// changed_tiles (the marks of several pictures gathered, say).
std::vector<Rect> changed_quarter_areas(const std::vector<std::uint8_t>& marks, int width,
                                        int height);

// Fewer, larger rects that cover all the given ones, for a display server that takes them one
// request each: two are joined into their bounding rect wherever the pixels that adds (beyond
// what the two cover) number at most extra_pixels, the worth of one request saved. Sending the
// pixels in between again is harmless: they show what they showed.
std::vector<Rect> join_nearby(std::vector<Rect> rects, long long extra_pixels);
// What one request saved is worth to an X server: about as much as copying some 500 pixels more
// (measured with the spokes' changed areas put into a window of 960x720 under Xvfb).
inline constexpr long long kPixelsPerServerRequest = 500;

// The size of the first window on a screen whose usable area is given: the largest whole
// multiple of 320x240 (the 4:3 frame of the 320x200 mode, half that of 640x480) that fits into
// 85% of it, or on a screen too small for that the 4:3 frame of that 85%; never below the
// minimum window size.
struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
inline constexpr Size kMinimumWindowSize{360, 270};  // text still legible at half its size
Size initial_window_size(int usable_width, int usable_height);

// The picture coordinate that frame coordinate d samples in nearest-neighbour scaling: the one
// under the frame pixel's centre.
int nearest_source(int d, int picture_size, int frame_size);

// The window pixels that nearest-neighbour scaling of a picture area into a frame covers: the
// frame pixels whose centres fall into that area.
Rect scaled_area(const Rect& area, int picture_width, int picture_height, const Rect& frame);

}  // namespace host
