// The display modes the VGA is set to, and one table of what each shows: the native picture, its
// text grid, how often the VGA scans it and how its lines fill a 4:3 frame. The renderer and the
// console's text and graphics output take a mode's sizes from here.
#pragma once

#include <cstdint>

#include "pc/timing.h"

namespace pc {

// What the display adapter is set to (which may differ from the console's own record of the mode
// after a mode switch through the video BIOS).
enum class DisplayMode : std::uint8_t {
  text_80x25,
  graphics_640x200,
  graphics_640x480,
  vga_320x200
};

struct ModeGeometry {
  int width = 0;  // the native picture in pixels
  int height = 0;
  int cell_width = 0;  // one text cell in pixels
  int cell_height = 0;
  int columns = 0;  // the text grid in cells
  int rows = 0;
  std::int64_t refresh_hz = 0;  // the VGA's display refreshes a second
  int line_repeat = 0;          // how often each line is shown in a 4:3 frame
};

constexpr ModeGeometry mode_geometry(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::text_80x25:
      return {720, 400, 9, 16, 80, 25, kRefreshHz, 1};
    case DisplayMode::graphics_640x200:
      return {640, 200, 8, 8, 80, 25, kRefreshHz, 2};
    case DisplayMode::graphics_640x480:
      return {640, 480, 8, 16, 80, 30, 60, 1};
    case DisplayMode::vga_320x200:
      return {320, 200, 8, 8, 40, 25, kRefreshHz, 2};
  }
  return {};
}

// The number of lines a mode's native picture is shown with in a 4:3 frame.
constexpr int line_repeat(DisplayMode mode) { return mode_geometry(mode).line_repeat; }

}  // namespace pc
