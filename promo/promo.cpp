/*
 * Runs the screen as one loop over two pieces of state: page_top picks the table entries in the
 * text box, and an Animation carries the moving parts from frame to frame. The fixed layout is
 * drawn once, before the loop, and text and animation then paint over it. The page is redrawn
 * after each key other than Esc, while a frame is drawn on every pass.
 */
#include "promo/promo.h"

#include <vector>

#include "console/console.h"
#include "promo/animation.h"
#include "promo/colour_text.h"
#include "promo/text_table.h"

namespace promo {
namespace {

using console::LineEnd;
using console::Shape;

using console::is_extended_key;
namespace scan = console::scan;

void filled_box(int x1, int y1, int x2, int y2, int colour) {
  console::draw_line(x1, y1, x2, y2, colour, Shape::filled_box);
}

void draw_layout(const Edition& edition) {
  filled_box(0, 0, 639, 199, 2);
  filled_box(0, 5, 639, 17, 10);
  // Black over all but the box's first and last rows leaves one-pixel lines at 5 and 17.
  filled_box(0, 6, 639, 16, 0);
  console::set_color(15);
  console::locate(2, 3);
  console::print_text(edition.issue_title, LineEnd::yes);
  console::locate(2, edition.edition_title_column);
  console::print_text(edition.edition_title, LineEnd::yes);
  filled_box(0, 53, 639, 185, 10);
  filled_box(0, 54, 639, 184, 0);
  filled_box(0, 190, 639, 194, 15);
}

bool is_previous(std::string_view key) {
  return key == "\b" || is_extended_key(key, scan::kPageUp) || is_extended_key(key, scan::kUp) ||
         is_extended_key(key, scan::kLeft);
}

bool is_next(std::string_view key) {
  return key == " " || key == "\r" || is_extended_key(key, scan::kPageDown) ||
         is_extended_key(key, scan::kDown) || is_extended_key(key, scan::kRight);
}

}  // namespace

void set_dac_colour(const std::int16_t& index, const std::int16_t& red, const std::int16_t& green,
                    const std::int16_t& blue) {
  // One index write serves all three data writes, which the DAC takes as red, green, blue.
  console::port_out(0x3C8, index & 0xFF);
  console::port_out(0x3C9, red & 0xFF);
  console::port_out(0x3C9, green & 0xFF);
  console::port_out(0x3C9, blue & 0xFF);
}

std::int16_t page_after_key(std::string_view key, std::int16_t page_top, std::int16_t last_index) {
  if (is_extended_key(key, scan::kHome)) {
    return 0;
  }
  if (is_extended_key(key, scan::kEnd)) {
    // Integer division drops the remainder: last_index 47 gives 2 * 16 = 32.
    return static_cast<std::int16_t>((last_index / 16) * 16);
  }
  if (is_previous(key) && page_top > 0) {
    return static_cast<std::int16_t>(page_top - 16);
  }
  // Turns only if an entry lies past this page: from page_top 16, last_index 31 stays, 32 turns.
  if (is_next(key) && page_top + 15 < last_index) {
    return static_cast<std::int16_t>(page_top + 16);
  }
  return page_top;
}

void run_edition(const Edition& edition) {
  console::set_screen_mode(8);
  // Must follow the mode set, which loads the standard colours.
  if (edition.redefines_colour_2) {
    const std::int16_t index = 2, red = 5, green = 30, blue = 5;
    set_dac_colour(index, red, green, blue);
  }
  draw_layout(edition);
  const std::int16_t last_index = kLastIndex;
  const std::vector<Text> text_table = make_text_table();
  Animation animation;
  animation.bar_colours = kBarColours;
  std::int16_t page_top = 0;
  while (true) {
    draw_text_page(text_table, last_index, page_top);
    Text key_text;
    // A key takes effect only after its pass has drawn a frame and waited, Esc included.
    do {
      key_text = console::read_key();
      draw_animation_frame(animation);
      console::wait_seconds(0.054);
    } while (key_text.empty());
    if (key_text == "\x1b") {
      break;
    }
    page_top = page_after_key(key_text, page_top, last_index);
  }
  console::set_screen_mode(0);
  console::end_program();
}

void run_promo() { run_edition(kPromo); }
void run_promofest() { run_edition(kPromofest); }

}  // namespace promo
