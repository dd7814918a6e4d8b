/*
 * Reduces RGB colours to the codes a terminal of a given colour depth takes, and writes those
 * codes as escape sequence parameters. The depth comes from two terminal description strings; a
 * code means something only together with the depth it was made for. Codes can be turned back into
 * the RGB they stand for, and their written length can be told without writing them, so the length
 * function must follow every change to the writing one.
 */
#include "hosts/terminal/colours.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace host::term {
namespace {

// The six levels of each channel in the 256-colour palette's colour cube (indices 16-231).
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The 16 colours as the VGA shows them, in its order, and the ANSI colour index of each: the
// ANSI order puts red before blue, so VGA 1 (blue) is ANSI 4 and VGA 4 (red) is ANSI 1.
constexpr std::array<std::uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The table is its own inverse (1 gives 4 and 4 gives 1), and each index occurs once, so code_rgb
// finds exactly one colour for a code.
constexpr std::array<std::uint8_t, 16> kAnsiOfVga = {0, 4,  2,  6,  1, 5,  3,  7,
                                                     8, 12, 10, 14, 9, 13, 11, 15};

int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The squared distance is enough for comparing and stays in integers; its maximum, 3 x 255 x 255 =
// 195075, fits an int.
int distance(std::uint32_t a, std::uint32_t b) {
  const int dr = red(a) - red(b);
  const int dg = green(a) - green(b);
  const int db = blue(a) - blue(b);
  return dr * dr + dg * dg + db * db;
}

std::uint32_t rgb_of(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// A tie goes to the lower level: 115 is 20 away from both 95 and 135, and gives 95.
int nearest_level(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) {
      best = i;
    }
  }
  return best;
}

// The palette's own colours 16-255: the cube and the grey ramp 8, 18, ..., 238. Indices 0-15
// are left out because terminals give them colours of their own choosing.
std::uint32_t palette256_rgb(std::uint32_t index) {
  if (index >= 232) {
    const int grey = 8 + 10 * static_cast<int>(index - 232);
    return rgb_of(grey, grey, grey);
  }
  // Needs an index of at least 16, or the table subscripts could go negative. The digits in base 6
  // are red, green and blue: 196 is 180 in the cube, so 5, 0, 0, pure red.
  const int cube = static_cast<int>(index) - 16;
  return rgb_of(kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]);
}

// Taking the nearest level per channel gives the nearest cube colour, since the distance is a sum
// over channels. Greys near the average are then tried against it. For 0x808080 the cube offers
// 135 (index 102), but the ramp has 128 exactly, so the result is 244.
std::uint32_t nearest_palette256(std::uint32_t rgb) {
  const int cube =
      16 + 36 * nearest_level(red(rgb)) + 6 * nearest_level(green(rgb)) + nearest_level(blue(rgb));
  std::uint32_t best = static_cast<std::uint32_t>(cube);
  int best_distance = distance(rgb, palette256_rgb(best));
  const int average = (red(rgb) + green(rgb) + blue(rgb)) / 3;
  // The ramp step nearest the average, held to the ramp's 24 entries. Its neighbours are tried
  // too, because the average was rounded down.
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  for (int s = std::max(0, step - 1); s <= std::min(23, step + 1); ++s) {
    const auto grey = static_cast<std::uint32_t>(232 + s);
    const int d = distance(rgb, palette256_rgb(grey));
    if (d < best_distance) {
      best = grey;
      best_distance = d;
    }
  }
  return best;
}

// Searches in VGA order but returns the ANSI index; at equal distance the lower VGA colour wins.
std::uint32_t nearest_basic16(std::uint32_t rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = distance(rgb, kVgaColours[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return kAnsiOfVga[best];
}

void append_number(std::uint32_t value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Right up to 999, which covers channel values and palette indices.
int digits(std::uint32_t value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

}  // namespace

// An exact match in the first string decides before the second is looked at. There "256" may stand
// anywhere, as in xterm-256color; empty strings give the 16 colours.
ColourDepth colour_depth_from(std::string_view colorterm, std::string_view term) {
  if (colorterm == "truecolor" || colorterm == "24bit") {
    return ColourDepth::direct;
  }
  if (term.find("256") != std::string_view::npos) {
    return ColourDepth::palette256;
  }
  return ColourDepth::basic16;
}

std::uint32_t colour_code(std::uint32_t rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::direct:
      // Dropping the top byte lets colours that look the same share one code.
      return rgb & 0xFFFFFF;
    case ColourDepth::palette256:
      return nearest_palette256(rgb);
    case ColourDepth::basic16:
      return nearest_basic16(rgb);
  }
  return 0;
}

// Gives the colour as displayed, not the one asked for: at the lower depths it is the palette's
// approximation. In the 16 colours, a code above 15 comes out black.
std::uint32_t code_rgb(std::uint32_t code, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::direct:
      return code;
    case ColourDepth::palette256:
      return palette256_rgb(code);
    case ColourDepth::basic16:
      for (int i = 0; i < 16; ++i) {
        if (kAnsiOfVga[i] == code) {
          return kVgaColours[i];
        }
      }
      break;
  }
  return 0;
}

// Appends the parameters alone, without the sequence's introducer or final letter. In the 16
// colours, code 4 as foreground is 34 and code 12 as background is 104.
void append_colour_parameters(std::uint32_t code, ColourDepth depth, bool background,
                              std::string& out) {
  switch (depth) {
    case ColourDepth::direct:
      out += background ? "48;2;" : "38;2;";
      append_number(static_cast<std::uint32_t>(red(code)), out);
      out += ';';
      append_number(static_cast<std::uint32_t>(green(code)), out);
      out += ';';
      append_number(static_cast<std::uint32_t>(blue(code)), out);
      return;
    case ColourDepth::palette256:
      out += background ? "48;5;" : "38;5;";
      append_number(code, out);
      return;
    case ColourDepth::basic16:
      // 30-37 and 40-47 for the dark eight, 90-97 and 100-107 for the bright ones.
      append_number((code < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + code % 8, out);
      return;
  }
}

int colour_parameters_length(std::uint32_t code, ColourDepth depth, bool background) {
  switch (depth) {
    case ColourDepth::direct:
      // Five characters of prefix and two separators, then the digits: 0xAA5500 is written
      // 38;2;170;85;0, which is 7 + 3 + 2 + 1 = 13.
      return 7 + digits(static_cast<std::uint32_t>(red(code))) +
             digits(static_cast<std::uint32_t>(green(code))) +
             digits(static_cast<std::uint32_t>(blue(code)));
    case ColourDepth::palette256:
      return 5 + digits(code);
    case ColourDepth::basic16:
      // Only the bright backgrounds, 100 to 107, take three digits.
      return background && code >= 8 ? 3 : 2;
  }
  return 0;
}

}  // namespace host::term
