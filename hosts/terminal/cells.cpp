#include "hosts/terminal/cells.h"

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/cp437.h"

namespace host::term {

void text_cells(const pc::Display& d, std::uint64_t refresh, std::vector<TermCell>& cells) {
  const bool blink_on = (refresh / 16) % 2 == 0;
  std::uint32_t colours[16];
  for (int n = 0; n < 16; ++n) {
    colours[n] = pc::to_rgb(d.colour_of(n));
  }
  cells.resize(d.cells.size());
  for (std::size_t i = 0; i < d.cells.size(); ++i) {
    const pc::Cell& cell = d.cells[i];
    const int background = (cell.attribute >> 4) & 7;
    const bool hidden = (cell.attribute & 0x80) != 0 && !blink_on;
    const int foreground = hidden ? background : cell.attribute & 15;
    // Code 0 shows as a blank on the PC; the table keeps U+0000 for it.
    const char32_t glyph = cell.code == 0 ? U' ' : pc::kCp437Glyphs[cell.code];
    cells[i] = {glyph, colours[foreground], colours[background]};
  }
}

std::optional<CellPosition> text_cursor(const pc::Display& d) {
  if (!d.cursor_visible || d.cursor_row < 0 || d.cursor_row >= pc::kTextRows ||
      d.cursor_column < 0 || d.cursor_column >= pc::kTextColumns) {
    return std::nullopt;
  }
  return CellPosition{d.cursor_row, d.cursor_column};
}

void scale_by_area(const pc::Picture& picture, int width, int height,
                   std::vector<std::uint32_t>& scaled) {
  AreaScaler scaler;
  scaled = scaler.scale(picture, width, height);
}

void AreaScaler::mark(const pc::Picture& picture) {
  if (picture.changed_tiles.size() != static_cast<std::size_t>(picture.tiles_across()) *
                                          static_cast<std::size_t>(picture.tiles_down())) {
    marked_all_ = true;
    return;
  }
  if (marks_.size() != picture.changed_tiles.size()) {
    // A picture of another size: the next scaling is a fresh one anyway.
    marked_all_ = true;
    marks_.assign(picture.changed_tiles.size(), 0);
  }
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    marks_[i] |= picture.changed_tiles[i];
  }
}

const std::vector<std::uint32_t>& AreaScaler::scale(const pc::Picture& picture, int width,
                                                    int height) {
  changed_.clear();
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool fresh = width != width_ || height != height_ || picture.width != source_width_ ||
                     picture.height != source_height_;
  mark(picture);
  const bool whole = fresh || marked_all_;
  marked_all_ = false;
  if (fresh) {
    width_ = width;
    height_ = height;
    source_width_ = picture.width;
    source_height_ = picture.height;
    scaled_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    const bool empty = width_ == 0 || height_ == 0 || picture.width <= 0 || picture.height <= 0;
    across_ = empty ? host::ScaleAxis{} : host::exact_area_axis(picture.width, width_);
    down_ = empty ? host::ScaleAxis{} : host::exact_area_axis(picture.height, height_);
    sums_.assign(empty ? 0 : static_cast<std::size_t>(picture.height) * width_ * 3, 0);
  }
  if (width_ == 0 || height_ == 0 || picture.width <= 0 || picture.height <= 0) {
    std::fill(marks_.begin(), marks_.end(), 0);
    return scaled_;
  }
  if (whole) {
    for (int r = 0; r < picture.height; ++r) {
      sum_across(picture, r, 0, width_);
    }
    for (int y = 0; y < height_; ++y) {
      sum_down(y, 0, width_);
    }
    changed_.push_back({0, 0, width_, height_});
    std::fill(marks_.begin(), marks_.end(), 0);
    return scaled_;
  }
  // Runs of changed tiles a tile row at a time: their rows summed across again for the scaled
  // columns over them, and the scaled pixels over them marked, so that each is worked out once
  // however many changed tiles it covers.
  dirty_.assign(scaled_.size(), 0);
  const auto at = [](const std::vector<int>& v, int i) { return v[static_cast<std::size_t>(i)]; };
  const int across = picture.tiles_across();
  constexpr int kTile = pc::Picture::kTileSize;
  for (int ty = 0; ty < picture.tiles_down(); ++ty) {
    const std::uint8_t* row = &marks_[static_cast<std::size_t>(ty * across)];
    for (int tx = 0; tx < across;) {
      if (row[tx] == 0) {
        ++tx;
        continue;
      }
      const int first = tx;
      while (tx < across && row[tx] != 0) {
        ++tx;
      }
      const int left = first * kTile;
      const int right = std::min(tx * kTile, picture.width);
      const int top = ty * kTile;
      const int bottom = std::min(top + kTile, picture.height);
      const int x0 = at(across_.output_begin, left);
      const int x1 = at(across_.output_end, right - 1);
      const int y0 = at(down_.output_begin, top);
      const int y1 = at(down_.output_end, bottom - 1);
      for (int r = top; r < bottom; ++r) {
        sum_across(picture, r, x0, x1);
      }
      for (int y = y0; y < y1; ++y) {
        std::fill(dirty_.begin() + y * width_ + x0, dirty_.begin() + y * width_ + x1,
                  std::uint8_t{1});
      }
    }
  }
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = &dirty_[static_cast<std::size_t>(y * width_)];
    for (int x = 0; x < width_;) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < width_ && row[x] != 0) {
        ++x;
      }
      sum_down(y, first, x);
      changed_.push_back({first, y, x - first, 1});
    }
  }
  std::fill(marks_.begin(), marks_.end(), 0);
  return scaled_;
}

void AreaScaler::sum_across(const pc::Picture& picture, int r, int x0, int x1) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  host::sum_row_across(&picture.pixels[u(r) * u(picture.width)], across_, x0, x1,
                       &sums_[(u(r) * u(width_) + u(x0)) * 3]);
}

void AreaScaler::sum_down(int y, int x0, int x1) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const std::uint64_t area = std::uint64_t(across_.weight_sum) * std::uint64_t(down_.weight_sum);
  const int first = down_.first[u(y)];
  const std::uint16_t* w = down_.weights.data() + down_.offset[u(y)];
  const int count = down_.count[u(y)];
  for (int x = x0; x < x1; ++x) {
    std::uint64_t total[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
      const std::uint32_t* sum = &sums_[(u(first + k) * u(width_) + u(x)) * 3];
      for (int c = 0; c < 3; ++c) {
        total[c] += std::uint64_t{w[k]} * sum[c];
      }
    }
    std::uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c) {
      pixel = (pixel << 8) | static_cast<std::uint32_t>((total[c] + area / 2) / area);
    }
    scaled_[u(y) * u(width_) + u(x)] = pixel;
  }
}

}  // namespace host::term
