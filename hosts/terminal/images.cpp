#include "hosts/terminal/images.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

namespace console {
namespace {

constexpr std::size_t kKittyChunk = 4096;  // base64 bytes per escape, as the protocol asks

void append_number(int value, std::string& out) {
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
  return with_kitty ? kBoth : kBoth.substr(kBoth.size() - 3);
}

bool may_ask_kitty(std::string_view tmux_variable, std::string_view term) {
  return tmux_variable.empty() && !term.starts_with("tmux") && !term.starts_with("screen");
}

bool acknowledges_query(std::string_view reply) {
  return reply.substr(0, 5) == "i=31;" && reply.substr(5, 2) == "OK";
}

std::string sixel_image(const Picture& picture, int x_repeat, int y_repeat) {
  const int width = picture.width * x_repeat;
  const int height = picture.height * y_repeat;
  // The palette: each colour of the picture one register, in order of first use.
  std::unordered_map<std::uint32_t, int> registers;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> index(picture.pixels.size());
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const auto [it, added] =
        registers.try_emplace(picture.pixels[i], static_cast<int>(colours.size()));
    if (added) {
      colours.push_back(picture.pixels[i]);
    }
    index[i] = static_cast<std::uint8_t>(std::min(it->second, 255));
  }
  std::string out = "\x1bP0;1q\"1;1;";
  append_number(width, out);
  out += ';';
  append_number(height, out);
  for (std::size_t c = 0; c < colours.size() && c < 256; ++c) {
    out += '#';
    append_number(static_cast<int>(c), out);
    out += ";2";
    for (const int shift : {16, 8, 0}) {  // channels in percent
      out += ';';
      append_number((static_cast<int>((colours[c] >> shift) & 0xFF) * 100 + 127) / 255, out);
    }
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(width));
  std::vector<bool> used(256);
  for (int band = 0; band < height; band += 6) {
    std::fill(used.begin(), used.end(), false);
    for (int y = band; y < std::min(band + 6, height); ++y) {
      for (int x = 0; x < picture.width; ++x) {
        used[index[static_cast<std::size_t>(y / y_repeat * picture.width + x)]] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < 256; ++c) {
      if (!used[static_cast<std::size_t>(c)]) {
        continue;
      }
      std::fill(bits.begin(), bits.end(), 0);
      for (int y = band; y < std::min(band + 6, height); ++y) {
        const std::uint8_t* row = &index[static_cast<std::size_t>(y / y_repeat * picture.width)];
        for (int x = 0; x < width; ++x) {
          if (row[x / x_repeat] == c) {
            bits[static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1 << (y - band));
          }
        }
      }
      if (!first) {
        out += '$';  // back to the band's start for the next colour
      }
      first = false;
      out += '#';
      append_number(c, out);
      int run = 0;
      char last = 0;
      for (const std::uint8_t b : bits) {
        const char sixel = static_cast<char>(63 + b);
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
    const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (const int shift : {18, 12, 6, 0}) {
      out += kDigits[(v >> shift) & 63];
    }
  }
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

std::string kitty_image(const Picture& picture, std::uint32_t id, int columns, int rows) {
  std::string rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const std::uint32_t p : picture.pixels) {
    rgb += static_cast<char>((p >> 16) & 0xFF);
    rgb += static_cast<char>((p >> 8) & 0xFF);
    rgb += static_cast<char>(p & 0xFF);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()), 1);
  packed.resize(packed_size);
  const std::string payload = base64(packed);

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

}  // namespace console
