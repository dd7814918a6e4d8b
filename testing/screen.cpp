/*
 * Turns screen contents into text, either straight from stored codes and pixel values or by
 * reading cells back. Reading back goes through read_cell, which finds the cell's corner from the
 * mode's geometry and, where there are only pixels, has read_pixels match the lit bits against a
 * font; cell_text then makes UTF-8 of the result. read_text, coloured_text and screen_text build
 * on that path. The font lookup tables are built on first use and shared by later calls.
 */
#include "testing/screen.h"

#include <algorithm>
#include <array>
#include <map>

#include "pc/cp437.h"
#include "pc/vga_data.h"

namespace testing {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The bits of one glyph, a byte a row, bit 7 the leftmost pixel.
using GlyphBits = std::array<std::uint8_t, 16>;

// The code that shows each glyph of a font. Only the blank glyph has more than one code, and
// blank cells never reach the lookup.
const std::map<GlyphBits, std::uint8_t>& glyph_codes(int height) {
  const auto build = [](const std::uint8_t* font, int rows) {
    std::map<GlyphBits, std::uint8_t> codes;
    for (int code = 0; code < 256; ++code) {
      // An 8-row glyph leaves the last eight bytes 0, just as read_pixels does, so whole arrays
      // can serve as keys for both fonts.
      GlyphBits bits{};
      std::copy_n(font + code * rows, rows, bits.begin());
      // emplace leaves an existing entry alone, so the lowest code stays where codes share a
      // shape.
      codes.emplace(bits, static_cast<std::uint8_t>(code));
    }
    return codes;
  };
  static const auto codes8 = build(pc::kFont8x8.data(), 8);
  static const auto codes16 = build(pc::kFont8x16.data(), 16);
  return height == 8 ? codes8 : codes16;
}

// Reads a cell 8 pixels wide from its colours, 0 the background; at(x, y) within the cell.
template <class At>
CellRead read_pixels(int height, At at) {
  GlyphBits bits{};
  CellRead cell;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t colour = at(x, y);
      if (colour == 0) {
        continue;
      }
      // The leftmost pixel, x = 0, sets 0x80 and the rightmost, x = 7, sets 0x01, to match the
      // font's bit order.
      bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
      // The first lit pixel settles the colour that later ones are compared with. Once mixed, a
      // cell stays mixed, since only a blank one can become a glyph here.
      if (cell.kind == CellRead::Kind::blank) {
        cell = {CellRead::Kind::glyph, 0, colour};
      } else if (colour != cell.colour) {
        cell.kind = CellRead::Kind::mixed;
      }
    }
  }
  if (cell.kind == CellRead::Kind::mixed) {
    // Drops the colour seen first, so that any two mixed cells compare equal.
    return {CellRead::Kind::mixed, 0, 0};
  }
  if (cell.kind == CellRead::Kind::glyph) {
    const auto& codes = glyph_codes(height);
    const auto found = codes.find(bits);
    if (found == codes.end()) {
      return {CellRead::Kind::no_glyph, 0, cell.colour};
    }
    cell.code = found->second;
  }
  return cell;
}

std::string cell_text(const CellRead& cell, std::optional<std::uint32_t> colour) {
  // Blanks are settled before the colour is looked at, so a space passes whatever colour the
  // caller asks for.
  if (cell.kind == CellRead::Kind::blank) {
    return " ";
  }
  if (cell.kind != CellRead::Kind::glyph || (colour && *colour != cell.colour)) {
    return kNotText;
  }
  return pc::from_cp437(std::string(1, static_cast<char>(cell.code)));
}

// The type of the screen picks the read_cell overload, which lets displays and pictures share this
// loop.
template <class Screen>
std::string text_of(const Screen& screen, int row, int column, int count,
                    std::optional<std::uint32_t> colour) {
  std::string text;
  for (int k = column; k < column + count; ++k) {
    text += cell_text(read_cell(screen, row, k), colour);
  }
  return text;
}

std::string hex(std::uint32_t value) {
  std::string digits;
  // The body runs at least once so that 0 gives "0" and not an empty string. Digits come out
  // lowest first and go in at the front: 42 gives "A", then "2A".
  do {
    digits.insert(digits.begin(), kHexDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

// Text mode judges a cell by its code, not by pixels; these codes count as showing nothing,
// whatever the cell's background colour.
bool blank_glyph(std::uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

}  // namespace

// The codes are converted as they stand: unlike in read_text, 0 and 0xFF are not replaced by
// spaces first.
std::string row_text(const pc::Display& d, int row) {
  std::string bytes;
  for (int column = 0; column < pc::kTextColumns; ++column) {
    bytes.push_back(static_cast<char>(d.cell(row - 1, column).code));
  }
  return pc::from_cp437(bytes);
}

std::string padded(std::string_view text, std::size_t width) {
  std::string row(text);
  // The larger of the two sizes is used because resize would otherwise cut a text longer than the
  // width.
  row.resize(std::max(width, row.size()), ' ');
  return row;
}

std::string pixel_picture(const pc::Display& d, int left, int top, int width, int height) {
  std::string out;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      // The mask keeps the index within the 16 hex digits.
      const int colour = d.pixel(x, y) & 15;
      out.push_back(colour == 0 ? '.' : kHexDigits[colour]);
    }
    out.push_back('\n');
  }
  return out;
}

std::string lit_pixels(const pc::Display& d, int height) {
  std::string out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < pc::kPixelWidth; ++x) {
      if (d.pixel(x, y) != 0) {
        out += std::to_string(x) + "," + std::to_string(y) + " ";
      }
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const CellRead& cell) {
  switch (cell.kind) {
    case CellRead::Kind::blank:
      return out << "blank";
    case CellRead::Kind::glyph:
      return out << "glyph " << static_cast<int>(cell.code) << " '"
                 << pc::from_cp437(std::string(1, static_cast<char>(cell.code))) << "' in colour "
                 << hex(cell.colour);
    case CellRead::Kind::no_glyph:
      return out << "no glyph, colour " << hex(cell.colour);
    case CellRead::Kind::mixed:
      return out << "several colours";
  }
  return out;
}

CellRead read_cell(const pc::Display& d, int row, int column) {
  const pc::ModeGeometry mode = pc::mode_geometry(d.mode);
  // Rows and columns count from 1, pixels from 0: with cells 8 by 16, row 2, column 3 has its
  // corner at x = 16, y = 16.
  const int left = (column - 1) * mode.cell_width;
  const int top = (row - 1) * mode.cell_height;
  switch (d.mode) {
    case pc::DisplayMode::text_80x25: {
      const pc::Cell& cell = d.cell(row - 1, column - 1);
      if (blank_glyph(cell.code)) {
        return {};
      }
      // The low four bits of the attribute are the foreground: 0x1E gives colour 14.
      return {CellRead::Kind::glyph, cell.code, static_cast<std::uint32_t>(cell.attribute & 15)};
    }
    case pc::DisplayMode::graphics_640x200:
    case pc::DisplayMode::graphics_640x480:
      return read_pixels(mode.cell_height,
                         [&](int x, int y) { return std::uint32_t{d.pixel(left + x, top + y)}; });
    case pc::DisplayMode::vga_320x200:
      return read_pixels(mode.cell_height, [&](int x, int y) {
        // The memory is read row after row: at a width of 320, pixel x = 5, y = 2 is entry 645.
        return std::uint32_t{
            d.vga_memory[static_cast<std::size_t>((top + y) * mode.width + left + x)]};
      });
  }
  return {};
}

CellRead read_cell(const pc::Picture& p, int row, int column) {
  for (const pc::DisplayMode mode :
       {pc::DisplayMode::text_80x25, pc::DisplayMode::graphics_640x200,
        pc::DisplayMode::graphics_640x480, pc::DisplayMode::vga_320x200}) {
    const pc::ModeGeometry geometry = pc::mode_geometry(mode);
    // Both sides must match exactly, so a scaled or cropped picture matches no mode unless it
    // happens to have another mode's size.
    if (geometry.width == p.width && geometry.height == p.height) {
      const int left = (column - 1) * geometry.cell_width;
      const int top = (row - 1) * geometry.cell_height;
      return read_pixels(geometry.cell_height,
                         [&](int x, int y) { return p.at(left + x, top + y); });
    }
  }
  // A picture of unknown size must not pass for an empty screen: as no_glyph its cells read as
  // kNotText, not as spaces.
  return {CellRead::Kind::no_glyph, 0, 0};
}

std::string read_text(const pc::Display& d, int row, int column, int count,
                      std::optional<std::uint32_t> colour) {
  return text_of(d, row, column, count, colour);
}

std::string read_text(const pc::Picture& p, int row, int column, int count,
                      std::optional<std::uint32_t> colour) {
  return text_of(p, row, column, count, colour);
}

std::string coloured_text(const pc::Display& d, int row, int first, int last) {
  std::string out;
  // Blanks wait here until a lit cell follows, which is how trailing ones get dropped. "AB" in
  // colour 4, a blank and "C" in colour 14 give "{4}AB {E}C".
  std::string pending_blanks;
  std::optional<std::uint32_t> colour;
  for (int column = first; column <= last; ++column) {
    const CellRead cell = read_cell(d, row, column);
    if (cell.kind == CellRead::Kind::blank) {
      pending_blanks += ' ';
      continue;
    }
    out += pending_blanks;
    pending_blanks.clear();
    // A mixed cell has no single colour, so it gets no marker and leaves the running colour as it
    // was. The empty optional differs from every colour, 0 included, so the first cell with a
    // colour of its own is marked.
    if (cell.kind != CellRead::Kind::mixed && cell.colour != colour) {
      colour = cell.colour;
      out += "{" + hex(cell.colour) + "}";
    }
    out += cell_text(cell, std::nullopt);
  }
  return out;
}

std::string screen_text(const pc::Display& d) {
  const pc::ModeGeometry mode = pc::mode_geometry(d.mode);
  std::string out;
  for (int row = 1; row <= mode.rows; ++row) {
    std::string text = read_text(d, row, 1, mode.columns);
    // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and only its line end remains.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "\n";
  }
  return out;
}

}  // namespace testing
