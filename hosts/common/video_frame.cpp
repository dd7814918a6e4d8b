#include "hosts/common/video_frame.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// BT.709 in limited range (luma 16-235, chroma 16-240), in units of 1/65536: what players assume
// for pictures of this size, and what the stream is tagged with.
constexpr int kShift = 16;
constexpr int kRound = 1 << (kShift - 1);
constexpr int kYr = 11966;  // 0.2126 x 219/255
constexpr int kYg = 40254;  // 0.7152 x 219/255
constexpr int kYb = 4064;   // 0.0722 x 219/255
constexpr int kUr = -6596;  // chroma rows sum to 0, so grey stays grey
constexpr int kUg = -22189;
constexpr int kUb = 28785;  // 0.5 x 224/255
constexpr int kVr = 28785;
constexpr int kVg = -26145;
constexpr int kVb = -2640;

int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

std::uint8_t luma(std::uint32_t rgb) {
  return static_cast<std::uint8_t>(
      16 + ((kYr * red(rgb) + kYg * green(rgb) + kYb * blue(rgb) + kRound) >> kShift));
}

}  // namespace

VideoFrame::VideoFrame(int width, int height, ScaleMode mode)
    : width_(width),
      height_(height),
      mode_(mode),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

bool VideoFrame::changes(const pc::Picture& picture) const {
  if (picture.width != picture_width_ || picture.height != picture_height_ ||
      picture.changed_tiles.size() !=
          static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down())) {
    return true;
  }
  return std::any_of(picture.changed_tiles.begin(), picture.changed_tiles.end(),
                     [](std::uint8_t changed) { return changed != 0; });
}

bool VideoFrame::update(const pc::Picture& picture) {
  const Rect box = picture_box(mode_, picture.width, picture.height, width_, height_);
  const bool resized = picture.width != picture_width_ || picture.height != picture_height_;
  scaler_.configure(mode_, picture.width, picture.height, box);
  picture_width_ = picture.width;
  picture_height_ = picture.height;
  if (resized) {
    // A new mode may fill less of the frame than the last: the bars go black again.
    std::fill(rgb_.begin(), rgb_.end(), 0);
    scaler_.scale(picture, box, rgb_.data(), width_);
    changes_.assign(1, Rect{0, 0, width_, height_});
    return true;
  }
  bool changed = false;
  for (const Rect& area : changed_tile_areas(picture)) {
    const Rect out = scaler_.output_area(area);
    if (out.width > 0 && out.height > 0) {
      scaler_.scale(picture, out, rgb_.data(), width_);
      changes_.push_back(out);
      changed = true;
    }
  }
  return changed;
}

std::vector<Rect> VideoFrame::take_changes() {
  std::vector<Rect> taken;
  taken.swap(changes_);
  return taken;
}

namespace {

// Converts one row of pixels to luma; a pixel of the colour just before takes its value (an
// enlarged picture is mostly runs of one colour).
void luma_row(const std::uint32_t* from, const std::uint32_t* end, std::uint8_t* to) {
  std::uint32_t colour = *from;
  std::uint8_t value = luma(colour);
  for (; from != end; ++from, ++to) {
    if (*from != colour) {
      colour = *from;
      value = luma(colour);
    }
    *to = value;
  }
}

// The chroma of a block from the sums of its four pixels' channels.
std::uint8_t chroma(int r, int g, int b, int kr, int kg, int kb) {
  // The sums are four pixels': two more bits of shift take their mean.
  constexpr int kMeanShift = kShift + 2;
  constexpr int kMeanRound = 1 << (kMeanShift - 1);
  return static_cast<std::uint8_t>(128 + ((kr * r + kg * g + kb * b + kMeanRound) >> kMeanShift));
}

// Converts a row of blocks of two pixels by two (top and bottom rows of pixels) to chroma; a
// block of the two pixels of the block before, each in both rows, takes its values.
void chroma_row(const std::uint32_t* top, const std::uint32_t* bottom, int count, std::uint8_t* u,
                std::uint8_t* v) {
  const bool rows_alike = top == bottom;
  std::uint32_t left = ~top[0];  // no colour: the first block is converted
  std::uint32_t right = 0;
  for (int i = 0; i < count; ++i, top += 2, bottom += 2) {
    if (rows_alike && top[0] == left && top[1] == right) {
      u[i] = u[i - 1];
      v[i] = v[i - 1];
      continue;
    }
    const int r = red(top[0]) + red(top[1]) + red(bottom[0]) + red(bottom[1]);
    const int g = green(top[0]) + green(top[1]) + green(bottom[0]) + green(bottom[1]);
    const int b = blue(top[0]) + blue(top[1]) + blue(bottom[0]) + blue(bottom[1]);
    u[i] = chroma(r, g, b, kUr, kUg, kUb);
    v[i] = chroma(r, g, b, kVr, kVg, kVb);
    left = top[0];
    right = top[1];
  }
}

}  // namespace

void VideoFrame::to_yuv(const std::vector<Rect>& areas, std::uint8_t* y, int y_pitch,
                        std::uint8_t* u, std::uint8_t* v, int c_pitch) const {
  for (const Rect& area : areas) {
    const int x0 = area.x & ~1;
    const int y0 = area.y & ~1;
    const int x1 = std::min(width_, (area.x + area.width + 1) & ~1);
    const int y1 = std::min(height_, (area.y + area.height + 1) & ~1);
    if (x1 <= x0) {
      continue;
    }
    const auto span = static_cast<std::size_t>(x1 - x0);
    // An enlarged picture repeats each of its rows over a few rows of the frame: a pair of rows
    // like the pair above (converted just now, in this area) takes that pair's values, and a
    // row like the one above it takes that row's luma.
    for (int row = y0; row < y1; row += 2) {
      const std::uint32_t* top = &rgb_[static_cast<std::size_t>(row) * width_] + x0;
      const std::uint32_t* bottom = top + width_;
      std::uint8_t* y_top = y + static_cast<std::ptrdiff_t>(row) * y_pitch + x0;
      std::uint8_t* y_bottom = y_top + y_pitch;
      std::uint8_t* u_row = u + static_cast<std::ptrdiff_t>(row / 2) * c_pitch + x0 / 2;
      std::uint8_t* v_row = v + static_cast<std::ptrdiff_t>(row / 2) * c_pitch + x0 / 2;
      if (row > y0 && std::equal(top, top + span, top - 2 * width_) &&
          std::equal(bottom, bottom + span, top - width_)) {
        std::memcpy(y_top, y_top - 2 * static_cast<std::ptrdiff_t>(y_pitch), span);
        std::memcpy(y_bottom, y_top - y_pitch, span);
        std::memcpy(u_row, u_row - c_pitch, span / 2);
        std::memcpy(v_row, v_row - c_pitch, span / 2);
        continue;
      }
      if (row > y0 && std::equal(top, top + span, top - width_)) {
        std::memcpy(y_top, y_top - y_pitch, span);
      } else {
        luma_row(top, top + span, y_top);
      }
      const bool bottom_as_top = std::equal(bottom, bottom + span, top);
      if (bottom_as_top) {
        std::memcpy(y_bottom, y_top, span);
      } else {
        luma_row(bottom, bottom + span, y_bottom);
      }
      chroma_row(top, bottom_as_top ? top : bottom, static_cast<int>(span / 2), u_row, v_row);
    }
  }
}

}  // namespace host
