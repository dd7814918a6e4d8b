/*
 * Draws short status text as blocks of ARGB pixels and mixes them into a rendered picture. pieces
 * works out the layer from the text and flags set so far, the box and the time passed in, without
 * changing any state. blend_overlay then puts those blocks onto the output, and next_change tells
 * when a new call of pieces could give something different, using the same fade steps.
 */
#include "hosts/common/overlay.h"

#include <algorithm>

#include "pc/vga_data.h"

namespace host {
namespace {

struct Run {
  std::string text;
  std::uint32_t colour;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF5555;
constexpr int kBackdropAlpha = 170;

// The size of one font pixel: the 8x8 font at twice its size in a picture of 600 to 899 lines,
// never smaller than the font itself.
int font_scale(const Rect& box) { return std::max(1, box.height / 300); }

// A block of text runs on a dark backdrop, at opacity (0-255), its top left corner at (x, y).
OverlayPiece text_piece(const std::vector<Run>& runs, int x, int y, int scale, int opacity) {
  std::size_t length = 0;
  for (const Run& run : runs) {
    length += run.text.size();
  }
  const int pad = 3 * scale;
  OverlayPiece piece;
  // At scale 2, five characters take 5 * 8 * 2 + 2 * 6 = 92 pixels across and 16 + 12 = 28 down.
  piece.area = {x, y, static_cast<int>(length) * 8 * scale + 2 * pad, 8 * scale + 2 * pad};
  const auto alpha = [opacity](int a) { return static_cast<std::uint32_t>(a * opacity / 255); };
  piece.pixels.assign(static_cast<std::size_t>(piece.area.width) * piece.area.height,
                      alpha(kBackdropAlpha) << 24);
  int column = 0;
  for (const Run& run : runs) {
    const std::uint32_t ink = alpha(255) << 24 | run.colour;
    for (const char c : run.text) {
      const auto code = static_cast<unsigned char>(c);
      // Bytes from 0x80 up become a question mark, so the index stays within 128 glyphs of 8 bytes
      // each.
      const int glyph = code < 0x80 ? code : '?';
      for (int row = 0; row < 8 * scale; ++row) {
        const std::uint8_t bits = pc::kFont8x8[static_cast<std::size_t>(glyph * 8 + row / scale)];
        std::uint32_t* line = &piece.pixels[static_cast<std::size_t>(pad + row) * piece.area.width +
                                            pad + column * 8 * scale];
        for (int px = 0; px < 8 * scale; ++px) {
          if ((bits & (0x80 >> (px / scale))) != 0) {
            line[px] = ink;
          }
        }
      }
      ++column;
    }
  }
  return piece;
}

// Mixes each channel by the upper pixel's alpha, adding 127 to round to nearest: white at alpha
// 170 over black gives (255 * 170 + 127) / 255 = 170. The top byte comes out 0 unless that alpha
// is 0, when the lower pixel passes through whole.
std::uint32_t blend(std::uint32_t under, std::uint32_t over) {
  const std::uint32_t a = over >> 24;
  if (a == 0) {
    return under;
  }
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t u = under >> shift & 0xFF;
    const std::uint32_t o = over >> shift & 0xFF;
    result |= ((o * a + u * (255 - a) + 127) / 255) << shift;
  }
  return result;
}

}  // namespace

Rect intersection(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

void blend_overlay(const std::vector<OverlayPiece>& pieces, const Rect& clip, std::uint32_t* out,
                   std::ptrdiff_t pitch) {
  for (const OverlayPiece& piece : pieces) {
    const Rect& a = piece.area;
    const Rect part = intersection(a, clip);
    for (int y = part.y; y < part.y + part.height; ++y) {
      const std::uint32_t* from = &piece.pixels[static_cast<std::size_t>(y - a.y) * a.width];
      std::uint32_t* to = out + y * pitch;
      for (int x = part.x; x < part.x + part.width; ++x) {
        to[x] = blend(to[x], from[x - a.x]);
      }
    }
  }
}

void Overlay::say(const std::string& text, Clock::time_point now) {
  text_ = text;
  said_ = now;
}

std::string Overlay::message(Clock::time_point now) const {
  return !text_.empty() && now < said_ + kShown + kFading ? text_ : std::string();
}

std::vector<OverlayPiece> Overlay::pieces(const Rect& box, Clock::time_point now) const {
  std::vector<OverlayPiece> pieces;
  const int scale = font_scale(box);
  const int margin = 4 * scale;
  const int pad = 3 * scale;
  // A box 640 wide and 400 high has scale 1, so (640 - 8 - 6) / 8 = 78 characters fit.
  const int room = (box.width - 2 * margin - 2 * pad) / (8 * scale);  // characters on a line
  if (room <= 0 || box.height < 8 * scale + 2 * (margin + pad)) {
    return pieces;
  }
  if (const std::string text = message(now); !text.empty()) {
    int opacity = 255;
    if (const auto into_fade = now - (said_ + kShown); into_fade >= Clock::duration::zero()) {
      // In steps, so that the fading is redrawn only at each step.
      const auto steps = kFading / kFadeStep;
      // Counting from 1 makes the text dim as soon as the fade begins: step 1 of 10 gives 255 * 9
      // / 10 = 229, and step 10, from 450 ms on, gives 0, so no piece is made.
      const auto step = into_fade / kFadeStep + 1;
      opacity = static_cast<int>(255 * std::max<decltype(step)>(0, steps - step) / steps);
    }
    if (opacity > 0) {
      const std::string shown = text.substr(0, static_cast<std::size_t>(room));
      OverlayPiece piece = text_piece({{shown, kWhite}}, box.x + margin, 0, scale, opacity);
      piece.area.y = box.y + box.height - margin - piece.area.height;
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<Run> marks;
  const auto add = [&marks](const char* text, std::uint32_t colour) {
    marks.push_back({(marks.empty() ? "" : " ") + std::string(text), colour});
  };
  if (recording_) {
    add("REC", kRed);
  }
  if (muted_) {
    add("MUTED", kWhite);
  }
  if (paused_) {
    add("PAUSED", kWhite);
  }
  if (!marks.empty()) {
    OverlayPiece piece = text_piece(marks, 0, box.y + margin, scale, 255);
    // The width is known only once the marks are drawn. Marks too wide for the box start at its
    // left edge rather than before it.
    piece.area.x = std::max(box.x, box.x + box.width - margin - piece.area.width);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::optional<Overlay::Clock::time_point> Overlay::next_change(Clock::time_point now) const {
  if (message(now).empty()) {
    return std::nullopt;
  }
  const Clock::time_point fade = said_ + kShown;
  if (now < fade) {
    return fade;
  }
  // The + 1 picks the boundary strictly after now, so a caller waking exactly on a step does not
  // get the same moment back: 120 ms into the fade gives 150 ms, and 150 ms gives 200 ms.
  return fade + ((now - fade) / kFadeStep + 1) * kFadeStep;
}

}  // namespace host
