// Helpers for the graphics tests: running console calls on a headless host and showing pixel
// regions as string pictures (one character per pixel: '.' for colour 0, else its hex digit).
#pragma once

#include <string>

#include "console/machine.h"
#include "hosts/headless/headless_host.h"
#include "pc/display.h"

namespace console::testing {

// Runs the calls as a program's main sequence and returns the display as they left it (before
// the program's end puts the start mode back).
template <class Calls>
Display run_calls(HeadlessHost& host, Calls calls) {
  Display shown;
  host.run([&] {
    calls();
    shown = machine().display;
  });
  return shown;
}

inline std::string pixel_picture(const Display& d, int left, int top, int width, int height) {
  static constexpr char kDigits[] = ".123456789ABCDEF";
  std::string out;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      out.push_back(kDigits[d.pixel(x, y) & 15]);
    }
    out.push_back('\n');
  }
  return out;
}

// Every lit pixel of the screen's first rows, as "x,y" pairs in reading order.
inline std::string lit_pixels(const Display& d, int height) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kPixelWidth; ++x) {
      if (d.pixel(x, y) != 0) {
        out += std::to_string(x) + "," + std::to_string(y) + " ";
      }
    }
  }
  return out;
}

}  // namespace console::testing
