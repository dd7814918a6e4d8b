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

void VideoFrame::to_yuv(const std::vector<Rect>& areas, std::uint8_t* y, int y_pitch,
                        std::uint8_t* u, std::uint8_t* v, int c_pitch) const {
  for (const Rect& area : areas) {
    const int x0 = area.x & ~1;
    const int y0 = area.y & ~1;
    const int x1 = std::min(width_, (area.x + area.width + 1) & ~1);
    const int y1 = std::min(height_, (area.y + area.height + 1) & ~1);
    for (int row = y0; row < y1; row += 2) {
      const std::uint32_t* top = &rgb_[static_cast<std::size_t>(row) * width_];
      const std::uint32_t* bottom = top + width_;
      std::uint8_t* y_top = y + static_cast<std::ptrdiff_t>(row) * y_pitch;
      std::uint8_t* y_bottom = y_top + y_pitch;
      std::uint8_t* u_row = u + static_cast<std::ptrdiff_t>(row / 2) * c_pitch;
      std::uint8_t* v_row = v + static_cast<std::ptrdiff_t>(row / 2) * c_pitch;
      // Enlarged rows come in repeats: a pair of rows like the pair above it (converted just
      // now, in this area) takes that pair's values.
      const auto span = static_cast<std::size_t>(x1 - x0);
      if (row > y0 && std::equal(top + x0, top + x1, top - 2 * width_ + x0) &&
          std::equal(bottom + x0, bottom + x1, top - width_ + x0)) {
        std::memcpy(y_top + x0, y_top - 2 * static_cast<std::ptrdiff_t>(y_pitch) + x0, span);
        std::memcpy(y_bottom + x0, y_top - y_pitch + x0, span);
        std::memcpy(u_row + x0 / 2, u_row - c_pitch + x0 / 2, span / 2);
        std::memcpy(v_row + x0 / 2, v_row - c_pitch + x0 / 2, span / 2);
        continue;
      }
      // Scaled pixel art is mostly runs of one colour: a block of four pixels of one colour, the
      // colour of the block before, takes that block's values.
      std::uint32_t run_colour = 0;
      std::uint8_t run_y = 0;
      std::uint8_t run_u = 0;
      std::uint8_t run_v = 0;
      bool in_run = false;
      for (int x = x0; x < x1; x += 2) {
        const std::uint32_t p[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
        const bool flat = p[0] == p[1] && p[0] == p[2] && p[0] == p[3];
        if (flat && in_run && p[0] == run_colour) {
          y_top[x] = y_top[x + 1] = y_bottom[x] = y_bottom[x + 1] = run_y;
          u_row[x / 2] = run_u;
          v_row[x / 2] = run_v;
          continue;
        }
        y_top[x] = luma(p[0]);
        y_top[x + 1] = luma(p[1]);
        y_bottom[x] = luma(p[2]);
        y_bottom[x + 1] = luma(p[3]);
        const int r = red(p[0]) + red(p[1]) + red(p[2]) + red(p[3]);
        const int g = green(p[0]) + green(p[1]) + green(p[2]) + green(p[3]);
        const int b = blue(p[0]) + blue(p[1]) + blue(p[2]) + blue(p[3]);
        // The sums are four pixels': two more bits of shift take their mean.
        constexpr int kMeanShift = kShift + 2;
        constexpr int kMeanRound = 1 << (kMeanShift - 1);
        u_row[x / 2] = static_cast<std::uint8_t>(
            128 + ((kUr * r + kUg * g + kUb * b + kMeanRound) >> kMeanShift));
        v_row[x / 2] = static_cast<std::uint8_t>(
            128 + ((kVr * r + kVg * g + kVb * b + kMeanRound) >> kMeanShift));
        in_run = flat;
        run_colour = p[0];
        run_y = y_top[x];
        run_u = u_row[x / 2];
        run_v = v_row[x / 2];
      }
    }
  }
}

}  // namespace host
