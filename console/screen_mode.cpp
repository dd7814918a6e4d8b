// Mode switches, clearing and the current colours, in text and graphics modes.
#include <algorithm>

#include "console/console.h"
#include "console/detail/machine.h"

namespace console {
namespace {

void home_cursor(Machine& m) {
  m.cursor_row = 1;
  m.cursor_column = 1;
  m.pending_line_end = false;
}

}  // namespace

void switch_display(Machine& m, ScreenMode mode) {
  pc::Display& d = m.display;
  d.mode = display_mode_of(mode);
  std::fill(d.cells.begin(), d.cells.end(), pc::Cell{' ', 7});
  std::fill(d.pixels.begin(), d.pixels.end(), std::uint8_t{0});
  d.mark_pixels(0, d.pixels.size());
  pc::load_standard_colours(d);
  m.dac_write_component = 0;
}

void set_screen_mode(int mode) {
  Machine& m = enter();
  ScreenMode wanted = ScreenMode::text;
  switch (mode) {
    case 0:
      break;
    case 8:
      wanted = ScreenMode::graphics_640x200;
      break;
    case 12:
      wanted = ScreenMode::graphics_640x480;
      break;
    default:
      error_stop(5);
  }
  // The console's record decides, as on the PC: a mode set behind its back through the video
  // BIOS does not count as a switch.
  if (wanted != m.mode) {
    m.mode = wanted;
    switch_display(m, wanted);
  }
  home_cursor(m);
  m.attribute = 7;
  m.graphics_colour = 15;
  m.display.cursor_visible = false;
}

void clear_screen() {
  Machine& m = enter();
  if (in_graphics(m)) {
    const pc::ModeGeometry screen = screen_geometry(m);
    std::fill_n(m.display.pixels.begin(), screen.width * screen.height, std::uint8_t{0});
    m.display.mark_pixels(0, static_cast<std::size_t>(screen.width * screen.height));
  } else {
    std::fill(m.display.cells.begin(), m.display.cells.end(), pc::Cell{' ', m.attribute});
  }
  home_cursor(m);
}

void set_color(std::optional<int> foreground, std::optional<int> background) {
  Machine& m = enter();
  if (in_graphics(m)) {
    if (foreground) {
      m.graphics_colour = static_cast<std::uint8_t>(*foreground & 15);
    }
    if (background) {
      // Colour number 0 shows the colour of the given standard colour from now on.
      m.display.palette_map[0] =
          pc::kStandardPaletteMap[static_cast<std::size_t>(*background & 15)];
    }
    return;
  }
  if (foreground && (*foreground < 0 || *foreground > 31)) {
    error_stop(5);
  }
  if (background && (*background < 0 || *background > 15)) {
    error_stop(5);
  }
  if (foreground) {
    const int blink = *foreground >= 16 ? 0x80 : 0;
    m.attribute = static_cast<std::uint8_t>((m.attribute & 0x70) | blink | (*foreground & 15));
  }
  if (background) {
    m.attribute = static_cast<std::uint8_t>((m.attribute & 0x8F) | ((*background & 7) << 4));
  }
}

}  // namespace console
