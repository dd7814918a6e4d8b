#include "hosts/terminal/cells.h"

#include "hosts/common/geometry.h"
#include "hosts/common/scaler.h"
#include "pc/cp437.h"

namespace console {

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

void AreaScaler::mark(const Picture& picture) {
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

const std::vector<std::uint32_t>& AreaScaler::scale(const Picture& picture, int width, int height) {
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
    scaler_.configure(ScaleMode::sharp, picture.width, picture.height, {0, 0, width_, height_});
  }
  if (width_ == 0 || height_ == 0 || picture.width <= 0 || picture.height <= 0) {
    std::fill(marks_.begin(), marks_.end(), 0);
    return scaled_;
  }
  if (whole) {
    const Rect all = {0, 0, width_, height_};
    scaler_.scale(picture, all, scaled_.data(), width_);
    changed_.push_back(all);
  } else {
    // The scaled pixels over changed tiles, marked first, so that each is worked out once
    // however many changed tiles it covers: runs of changed tiles a tile row at a time.
    dirty_.assign(scaled_.size(), 0);
    const int across = picture.tiles_across();
    constexpr int kTile = Picture::kTileSize;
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
        const int top = ty * kTile;
        const Rect out = scaler_.output_area({first * kTile, top,
                                              std::min(tx * kTile, picture.width) - first * kTile,
                                              std::min(kTile, picture.height - top)});
        for (int y = out.y; y < out.y + out.height; ++y) {
          std::fill_n(&dirty_[static_cast<std::size_t>(y * width_ + out.x)], out.width,
                      std::uint8_t{1});
        }
      }
    }
    // Then a row of runs at a time.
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
        const Rect run = {first, y, x - first, 1};
        scaler_.scale(picture, run, scaled_.data(), width_);
        changed_.push_back(run);
      }
    }
  }
  std::fill(marks_.begin(), marks_.end(), 0);
  return scaled_;
}

}  // namespace console
