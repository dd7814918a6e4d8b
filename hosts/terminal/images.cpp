/*
 * Turns pixels into terminal image escapes and interprets the replies that decide which kind of
 * image to send. The query strings go out first; the answers, already stripped of their escape
 * framing, then select a protocol and fill in a TerminalPixels. Window reports should be taken
 * before the cell size is derived from them, and the placement code falls back to a default cell
 * when neither gave one. The two encoders build complete escape strings in memory and write
 * nothing themselves. No state is kept between calls, so image ids and told sizes belong to the
 * caller.
 */
#include "hosts/terminal/images.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "hosts/common/geometry.h"

namespace host::term {
namespace {

// A multiple of 4, so a chunk boundary never splits a base64 group.
constexpr std::size_t kKittyChunk = 4096;  // base64 bytes per escape, as the protocol asks

void append_number(int value, std::string& out) {
  // Twelve characters hold the longest int, the 11 of "-2147483648"; to_chars adds no terminator,
  // so the end pointer bounds the append.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// A run of one sixel character: repeated by "!<n>" where that is shorter.
void append_run(char sixel, int count, std::string& out) {
  if (count > 3) {
    out += '!';
    append_number(count, out);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

GraphicsProtocol protocol_from_replies(bool kitty_ok, std::string_view attributes) {
  if (kitty_ok) {
    return GraphicsProtocol::kitty;
  }
  std::size_t start = 0;
  while (start <= attributes.size()) {
    // Parameters are compared whole, so "62;4;22" means sixel but "64" does not. The min turns
    // npos into the end of the string, and start then passes the size and ends the loop.
    const std::size_t end = std::min(attributes.find(';', start), attributes.size());
    if (attributes.substr(start, end - start) == "4") {
      return GraphicsProtocol::sixel;
    }
    start = end + 1;
  }
  return GraphicsProtocol::half_blocks;
}

std::string_view graphics_query(bool with_kitty) {
  constexpr std::string_view kBoth = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
  // The last three bytes are the device attributes request "\x1b[c". Both results view a string
  // literal, so they stay valid after the return.
  return with_kitty ? kBoth : kBoth.substr(kBoth.size() - 3);
}

bool may_ask_kitty(std::string_view tmux_variable, std::string_view term) {
  // Prefixes are tested because TERM often carries a suffix, as in "tmux-256color".
  return tmux_variable.empty() && !term.starts_with("tmux") && !term.starts_with("screen");
}

bool acknowledges_query(std::string_view reply) {
  // The id must match the i=31 sent by graphics_query. The first comparison succeeds only with
  // five bytes present, which keeps the second substr from throwing on a short reply.
  return reply.substr(0, 5) == "i=31;" && reply.substr(5, 2) == "OK";
}

// The two size requests are answered with reports starting with 4 and 6, the numbers
// take_window_report tells apart.
std::string_view terminal_query() { return "\x1b[>0q\x1b[14t\x1b[16t"; }

void take_window_report(std::string_view parameters, TerminalPixels& pixels) {
  int numbers[3] = {0, 0, 0};
  int count = 0;
  std::size_t start = 0;
  while (count < 3 && start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const auto part = parameters.substr(start, end - start);
    // An empty or non-numeric part abandons the report before pixels is touched, so earlier values
    // survive a malformed one.
    if (std::from_chars(part.data(), part.data() + part.size(), numbers[count]).ec != std::errc()) {
      return;
    }
    ++count;
    start = end + 1;
  }
  if (count != 3 || numbers[1] <= 0 || numbers[2] <= 0) {
    return;
  }
  // Height comes before width: "4;600;800" is an area 800 wide and 600 high.
  if (numbers[0] == 4) {
    pixels.height = numbers[1];
    pixels.width = numbers[2];
  } else if (numbers[0] == 6) {
    pixels.cell_height = numbers[1];
    pixels.cell_width = numbers[2];
  }
}

void find_cell_size(TerminalPixels& pixels, int columns, int rows) {
  if ((pixels.cell_width <= 0 || pixels.cell_height <= 0) && pixels.width > 0 &&
      pixels.height > 0 && columns > 0 && rows > 0) {
    // Division rounds down, and an area smaller than the grid gives 0, which text_area_pixels
    // treats as not told.
    pixels.cell_width = pixels.width / columns;
    pixels.cell_height = pixels.height / rows;
  }
}

TerminalPixels text_area_pixels(const TerminalPixels& told, int columns, int rows) {
  TerminalPixels area = told;
  // Both cell dimensions are positive after this, which sixel_place relies on when it divides by
  // them.
  if (area.cell_width <= 0 || area.cell_height <= 0) {
    area.cell_width = 8;
    area.cell_height = 16;
  }
  area.width = area.cell_width * columns;
  area.height = area.cell_height * rows;
  return area;
}

ImagePlace sixel_place(const TerminalPixels& told, int columns, int rows) {
  const TerminalPixels area = text_area_pixels(told, columns, rows);
  // One cell row is held back at the bottom; the max keeps a one-row terminal at 0.
  const int height = std::max(area.height - area.cell_height, 0);
  const host::Rect box = host::fit_4_by_3(area.width, height);
  // Offsets round down to whole cells, so the image can shift up or left but never down into the
  // reserved row. With 8x16 cells, 80 columns and a box 512 wide, the column is (640 - 512) / 2 /
  // 8 = 8.
  return {(height - box.height) / 2 / area.cell_height,
          (area.width - box.width) / 2 / area.cell_width, box.width, box.height};
}

CellShape cell_shape_for(std::string_view chosen, std::string_view terminal_name,
                         std::string_view term) {
  if (const auto shape = parse_cell_shape(chosen)) {
    return *shape;
  }
  for (const std::string_view drawn : {"kitty", "foot", "WezTerm", "contour"}) {
    // A prefix match, since the answered name is followed by a version; it is case-sensitive.
    if (terminal_name.starts_with(drawn)) {
      return CellShape::sextants;
    }
  }
  return term == "linux" ? CellShape::half : CellShape::quadrants;
}

std::string sixel_image(const std::uint32_t* pixels, int width, int height) {
  const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The palette: each colour one register, in order of first use; beyond 256 the nearest.
  std::unordered_map<std::uint32_t, int> registers;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> index(size);
  const auto nearest = [&colours](std::uint32_t c) {
    int best = 0;
    // Larger than any possible distance, 3 * 255 * 255 = 195075, so the first register is always
    // accepted.
    int best_distance = 1 << 30;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      int distance = 0;
      for (const int shift : {16, 8, 0}) {
        const int d =
            static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((colours[i] >> shift) & 0xFF);
        distance += d * d;
      }
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    return best;
  };
  for (std::size_t i = 0; i < size; ++i) {
    auto it = registers.find(pixels[i]);
    if (it == registers.end()) {
      // The size before the push is the new colour's register number. At most 256 registers exist,
      // so the number fits the uint8_t index.
      const int n = colours.size() < 256 ? static_cast<int>(colours.size()) : nearest(pixels[i]);
      if (colours.size() < 256) {
        colours.push_back(pixels[i]);
      }
      // Colours mapped to a nearest register are remembered too, so the palette search runs once
      // per distinct colour, not per pixel.
      it = registers.emplace(pixels[i], n).first;
    }
    index[i] = static_cast<std::uint8_t>(it->second);
  }
  std::string out = "\x1bP0;1q\"1;1;";
  append_number(width, out);
  out += ';';
  append_number(height, out);
  for (std::size_t c = 0; c < colours.size(); ++c) {
    out += '#';
    append_number(static_cast<int>(c), out);
    out += ";2";
    for (const int shift : {16, 8, 0}) {  // channels in percent
      out += ';';
      // Adding 127 rounds to the nearest percent: 170 gives 17127 / 255 = 67, and 255 gives 100.
      append_number((static_cast<int>((colours[c] >> shift) & 0xFF) * 100 + 127) / 255, out);
    }
  }
  // Per band, the six-bit columns of every colour used in it, made in one pass over its pixels.
  const auto columns = static_cast<std::size_t>(width);
  // One row of columns per possible register, reused by all bands. A row is cleared when its
  // colour first appears in a band, which avoids wiping the whole table each time.
  std::vector<std::uint8_t> bits(256 * columns);
  std::vector<int> used;
  std::vector<bool> in_band(256);
  for (int band = 0; band < height; band += 6) {
    used.clear();
    for (int y = band; y < std::min(band + 6, height); ++y) {
      const std::uint8_t* row = &index[static_cast<std::size_t>(y) * columns];
      // The top pixel row of a band is the lowest bit. A last band of fewer than six rows leaves
      // the upper bits 0.
      const auto bit = static_cast<std::uint8_t>(1 << (y - band));
      for (std::size_t x = 0; x < columns; ++x) {
        const std::uint8_t c = row[x];
        if (!in_band[c]) {
          in_band[c] = true;
          used.push_back(c);
          std::fill_n(&bits[c * columns], columns, std::uint8_t{0});
        }
        bits[c * columns + x] |= bit;
      }
    }
    std::sort(used.begin(), used.end());
    bool first = true;
    for (const int c : used) {
      // Reset here so that the next band finds the colour unused and clears its row again.
      in_band[static_cast<std::size_t>(c)] = false;
      if (!first) {
        out += '$';  // back to the band's start for the next colour
      }
      first = false;
      out += '#';
      append_number(c, out);
      int run = 0;
      char last = 0;
      for (std::size_t x = 0; x < columns; ++x) {
        // Six bits offset by 63 give a printable character from '?' to '~'; pixels set in rows 0
        // and 2 give 63 + 5 = 'D'.
        const char sixel = static_cast<char>(63 + bits[static_cast<std::size_t>(c) * columns + x]);
        if (sixel != last && run > 0) {
          append_run(last, run, out);
          run = 0;
        }
        last = sixel;
        ++run;
      }
      // A trailing run of empty sixels draws nothing and is left out.
      if (run > 0 && last != 63) {
        append_run(last, run, out);
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t stop bytes from 0x80 up from sign-extending over the neighbouring bits.
    const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (const int shift : {18, 12, 6, 0}) {
      out += kDigits[(v >> shift) & 63];
    }
  }
  // One or two bytes are left over and are padded to a full group: "M" becomes "TQ==" and "Ma"
  // becomes "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (two ? static_cast<std::uint8_t>(bytes[i + 1]) << 8 : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kitty_image(const pc::Picture& picture, std::uint32_t id, int columns, int rows) {
  std::string rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const std::uint32_t p : picture.pixels) {
    rgb += static_cast<char>((p >> 16) & 0xFF);
    rgb += static_cast<char>((p >> 8) & 0xFF);
    rgb += static_cast<char>(p & 0xFF);
  }
  // An upper bound for the buffer; compress2 replaces it with the real length, to which the string
  // is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()), 1);
  packed.resize(packed_size);
  const std::string payload = base64(packed);

  // The keys announce zlib-packed 24-bit RGB; q=2 silences the terminal's replies, which would
  // otherwise arrive among the keyboard input, and C=1 leaves the cursor in place.
  std::string out = "\x1b_Ga=T,f=24,o=z,q=2,C=1,p=1,s=";
  append_number(picture.width, out);
  out += ",v=";
  append_number(picture.height, out);
  out += ",c=";
  append_number(columns, out);
  out += ",r=";
  append_number(rows, out);
  out += ",i=";
  append_number(static_cast<int>(id), out);
  // The data goes in chunks; the first escape carries the keys, the others only whether more
  // follow.
  for (std::size_t at = 0;; at += kKittyChunk) {
    // A payload of exactly 4096 bytes is a single chunk with m=0; one of 5000 takes two, m=1 and
    // then m=0.
    const bool more = at + kKittyChunk < payload.size();
    out += at == 0 ? "," : "\x1b_G";
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
    if (!more) {
      break;
    }
  }
  return out;
}

std::string kitty_delete(std::uint32_t id) {
  std::string out = "\x1b_Ga=d,d=I,q=2,i=";
  append_number(static_cast<int>(id), out);
  out += "\x1b\\";
  return out;
}

std::string_view kitty_delete_all() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace host::term
