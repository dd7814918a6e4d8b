// The colour picker's main sequence and its three drawing routines. It reaches the 256-colour
// mode through the video BIOS (register block and interrupt 10h) and writes its pixels straight
// into display memory at segment A000h; it only reads the palette, never changes it.
#include "colorpick/colorpick.h"

#include <cstdint>
#include <string>

#include "console/console.h"

namespace colorpick {
namespace {

using console::is_extended_key;
using console::kAx;
using console::kBp;
using console::kBx;
using console::kCx;
using console::kDx;
using console::kEs;
namespace code = console::code;
namespace scan = console::scan;
using console::Text;

// The palette entry under the marker.
std::int16_t colour_index = 0;

// A value's decimal form with one leading space when it is 0 or more: " 0", " 63", " 255".
Text number_text(int value) {
  Text text = std::to_string(value);
  if (value >= 0) {
    text.insert(text.begin(), ' ');
  }
  return text;
}

Text bytes_of(int count, int value) {
  return Text(static_cast<std::size_t>(count), static_cast<char>(value));
}

// Draws a text in colour 15 on black cells at a cell of the 40x25 grid, through the video
// BIOS's write-string service (AX = 1301h: one colour for all, cursor moved behind the text).
void print_at(int row, int column, const Text& text) {
  console::set_register(kAx, 4865);
  console::set_register(kBx, 15);
  console::set_register(kCx, static_cast<std::int32_t>(text.size()));
  console::set_register(kDx, 256 * row + column);
  console::set_register(kBp, console::text_offset(text));
  console::set_register(kEs, console::text_segment(text));
  console::call_interrupt(console::kVideoBiosInterrupt);
}

// Fills band 0 (upper), 1 (current) or 2 (lower) with a colour and writes its number on it.
void draw_swatch(int band, int colour) {
  const Text row_bytes = bytes_of(320, colour);
  for (int y = 24 * band + 96; y <= 24 * band + 119; ++y) {
    console::poke_bytes(320 * y, row_bytes);
  }
  print_at(3 * band + 13, 1, number_text(colour));
}

// Reads the palette entry from the colour registers and shows green, blue and red on text row
// 6. The trailing space of each entry blanks a digit left over from a wider value.
void show_dac_values(int colour) {
  console::set_register(kAx, 256 * 16 + 21);
  console::set_register(kBx, colour);
  console::call_interrupt(console::kVideoBiosInterrupt);
  const int cx = console::get_register(kCx);
  const int dx = console::get_register(kDx);
  const int green = (cx & 0xFF00) / 256;
  const int blue = cx & 255;
  const int red = (dx & 0xFF00) / 256;
  print_at(6, 1, Text("G =") + number_text(green) + " ");
  print_at(6, 11, Text("B =") + number_text(blue) + " ");
  print_at(6, 21, Text("R =") + number_text(red) + " ");
}

// The frame in colour 7, the black marker rows and the 256 entries, each one pixel wide.
void draw_spectrum() {
  for (int y = 0; y <= 31; ++y) {
    console::poke_bytes(320 * y, bytes_of(258, 7));
    if (y == 1 || y == 30) {
      console::poke_bytes(320 * y + 1, bytes_of(256, 0));
    }
    if (y >= 2 && y <= 29) {
      for (int j = 0; j <= 255; ++j) {
        console::poke_byte(320 * y + j + 1, j);
      }
    }
  }
}

// The marker pixels above and below the spectrum, in rows 1 and 30.
void draw_markers(int colour) {
  console::poke_byte(321 + colour_index, colour);
  console::poke_byte(9601 + colour_index, colour);
}

Text wait_for_key() {
  Text key;
  while (key.empty()) {
    key = console::read_key();
  }
  return key;
}

// Moves the marker or keeps a band for one key; keys outside the table do nothing.
void act_on_key(const Text& key) {
  if (is_extended_key(key, scan::kLeft)) {
    colour_index = static_cast<std::int16_t>(colour_index - 1);
    if (colour_index < 0) {
      colour_index = 255;
    }
  } else if (is_extended_key(key, scan::kRight)) {
    colour_index = static_cast<std::int16_t>(colour_index + 1);
    if (colour_index > 255) {
      colour_index = 0;
    }
  } else if (is_extended_key(key, scan::kHome)) {
    colour_index = 0;
  } else if (is_extended_key(key, scan::kEnd)) {
    colour_index = 255;
  } else if (key == Text(1, code::kTab)) {
    colour_index = static_cast<std::int16_t>(colour_index + 24);
  } else if (key == Text(1, code::kBackspace)) {
    colour_index = static_cast<std::int16_t>(colour_index - 24);
  } else if (is_extended_key(key, scan::kPageUp)) {
    colour_index = static_cast<std::int16_t>(colour_index + 72);
  } else if (is_extended_key(key, scan::kPageDown)) {
    colour_index = static_cast<std::int16_t>(colour_index - 72);
  } else if (key == "1") {
    draw_swatch(0, colour_index);
  } else if (key == "2") {
    draw_swatch(2, colour_index);
  }
}

// Back into 0..255 after a move. Subtracting and adding 255 rather than 256 is how the picker
// has always wrapped, so Tab at 250 lands on 19, not 18.
void wrap_colour_index() {
  if (colour_index > 255) {
    colour_index = static_cast<std::int16_t>(colour_index - 255);
  }
  if (colour_index < 0) {
    colour_index = static_cast<std::int16_t>(colour_index + 255);
  }
}

}  // namespace

void run_colorpick() {
  colour_index = 0;
  console::set_register(kAx, 0x13);
  console::call_interrupt(console::kVideoBiosInterrupt);
  console::set_memory_segment(console::kDisplaySegment);
  draw_spectrum();
  print_at(23, 0, Text(kTitle.view()));
  while (true) {
    draw_markers(15);
    draw_swatch(1, colour_index);
    show_dac_values(colour_index);
    const Text key = wait_for_key();
    draw_markers(0);
    if (key == Text(1, code::kEsc)) {
      break;
    }
    act_on_key(key);
    wrap_colour_index();
  }
  console::set_register(kAx, 3);
  console::call_interrupt(console::kVideoBiosInterrupt);
  console::end_program();
}

}  // namespace colorpick
