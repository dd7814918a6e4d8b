#include "hosts/terminal/cells.h"

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/cp437.h"

namespace console {
namespace {

// For each target pixel of an axis, the source pixels it covers with their exact area shares.
template <typename Share>
std::vector<std::vector<Share>> shares(int source, int target) {
  const ScaleAxis axis = exact_area_axis(source, target);
  std::vector<std::vector<Share>> result(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    const auto at = static_cast<std::size_t>(i);
    for (int k = 0; k < axis.count[at]; ++k) {
      result[at].push_back(
          {axis.first[at] + k, axis.weights[static_cast<std::size_t>(axis.offset[at] + k)]});
    }
  }
  return result;
}

}  // namespace

void text_cells(const Display& d, std::uint64_t refresh, std::vector<TermCell>& cells) {
  const bool blink_on = (refresh / 16) % 2 == 0;
  std::uint32_t colours[16];
  for (int n = 0; n < 16; ++n) {
    colours[n] = to_rgb(d.colour_of(n));
  }
  cells.resize(d.cells.size());
  for (std::size_t i = 0; i < d.cells.size(); ++i) {
    const Cell& cell = d.cells[i];
    const int background = (cell.attribute >> 4) & 7;
    const bool hidden = (cell.attribute & 0x80) != 0 && !blink_on;
    const int foreground = hidden ? background : cell.attribute & 15;
    // Code 0 shows as a blank on the PC; the table keeps U+0000 for it.
    const char32_t glyph = cell.code == 0 ? U' ' : kCp437Glyphs[cell.code];
    cells[i] = {glyph, colours[foreground], colours[background]};
  }
}

std::optional<CellPosition> text_cursor(const Display& d) {
  if (!d.cursor_visible || d.cursor_row < 0 || d.cursor_row >= kTextRows || d.cursor_column < 0 ||
      d.cursor_column >= kTextColumns) {
    return std::nullopt;
  }
  return CellPosition{d.cursor_row, d.cursor_column};
}

void scale_by_area(const Picture& picture, int width, int height,
                   std::vector<std::uint32_t>& scaled) {
  AreaScaler scaler;
  scaled = scaler.scale(picture, width, height);
}

const std::vector<std::uint32_t>& AreaScaler::scale(const Picture& picture, int width, int height) {
  const bool fresh = width != width_ || height != height_ || picture.width != source_width_ ||
                     picture.height != source_height_;
  if (fresh) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    source_width_ = picture.width;
    source_height_ = picture.height;
    scaled_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    if (width_ == 0 || height_ == 0 || picture.width <= 0 || picture.height <= 0) {
      across_.clear();
      down_.clear();
      return scaled_;
    }
    across_ = shares<Share>(picture.width, width_);
    down_ = shares<Share>(picture.height, height_);
    sums_.assign(static_cast<std::size_t>(width_) * 3, 0);
  }
  if (across_.empty() || down_.empty()) {
    return scaled_;
  }
  const bool marked =
      !fresh && picture.changed_tiles.size() == static_cast<std::size_t>(picture.tiles_across()) *
                                                    static_cast<std::size_t>(picture.tiles_down());
  for (int y = 0; y < height_; ++y) {
    if (!marked) {
      scale_row(picture, y, 0, width_ - 1);
      continue;
    }
    // Runs of target pixels that cover a changed tile of the picture.
    const std::vector<Share>& rows = down_[static_cast<std::size_t>(y)];
    const int tile_top = rows.front().source / Picture::kTileSize;
    const int tile_bottom = rows.back().source / Picture::kTileSize;
    int run = -1;
    for (int x = 0; x <= width_; ++x) {
      bool changed = false;
      if (x < width_) {
        const std::vector<Share>& columns = across_[static_cast<std::size_t>(x)];
        const int tile_left = columns.front().source / Picture::kTileSize;
        const int tile_right = columns.back().source / Picture::kTileSize;
        for (int ty = tile_top; ty <= tile_bottom && !changed; ++ty) {
          for (int tx = tile_left; tx <= tile_right && !changed; ++tx) {
            changed = picture.tile_changed(tx, ty);
          }
        }
      }
      if (changed && run < 0) {
        run = x;
      } else if (!changed && run >= 0) {
        scale_row(picture, y, run, x - 1);
        run = -1;
      }
    }
  }
  return scaled_;
}

void AreaScaler::scale_row(const Picture& picture, int y, int first_x, int last_x) {
  const std::int64_t area = std::int64_t{picture.width} * picture.height;
  std::fill(sums_.begin() + first_x * 3, sums_.begin() + (last_x + 1) * 3, 0);
  for (const Share& row : down_[static_cast<std::size_t>(y)]) {
    const std::uint32_t* line = &picture.pixels[static_cast<std::size_t>(row.source) *
                                                static_cast<std::size_t>(picture.width)];
    for (int x = first_x; x <= last_x; ++x) {
      std::int64_t* sum = &sums_[static_cast<std::size_t>(x) * 3];
      for (const Share& column : across_[static_cast<std::size_t>(x)]) {
        const std::uint32_t p = line[column.source];
        const std::int64_t w = row.weight * column.weight;
        sum[0] += w * ((p >> 16) & 0xFF);
        sum[1] += w * ((p >> 8) & 0xFF);
        sum[2] += w * (p & 0xFF);
      }
    }
  }
  const auto channel = [area](std::int64_t s) {
    return static_cast<std::uint32_t>((s + area / 2) / area);
  };
  for (int x = first_x; x <= last_x; ++x) {
    const std::int64_t* sum = &sums_[static_cast<std::size_t>(x) * 3];
    scaled_[static_cast<std::size_t>(y * width_ + x)] =
        (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
  }
}

void half_block_cells(const Picture& picture, int columns, int rows, std::vector<TermCell>& cells) {
  AreaScaler scaler;
  half_block_cells(picture, columns, rows, scaler, cells);
}

void half_block_cells(const Picture& picture, int columns, int rows, AreaScaler& scaler,
                      std::vector<TermCell>& cells) {
  cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
               TermCell{U' ', 0, 0});
  const Rect frame = fit_4_by_3(columns, rows * 2);
  // The frame starts on a cell's upper half, so each cell holds two pixels of it.
  const int top_row = frame.y / 2;
  const int height = frame.height / 2 * 2;
  const std::vector<std::uint32_t>& scaled = scaler.scale(picture, frame.width, height);
  for (int row = 0; row < height / 2; ++row) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t upper = scaled[static_cast<std::size_t>(2 * row * frame.width + x)];
      const std::uint32_t lower = scaled[static_cast<std::size_t>((2 * row + 1) * frame.width + x)];
      TermCell& cell = cells[static_cast<std::size_t>((top_row + row) * columns + frame.x + x)];
      cell = upper == lower ? TermCell{U' ', upper, lower} : TermCell{U'▀', upper, lower};
    }
  }
}

}  // namespace console
