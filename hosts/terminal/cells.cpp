#include "hosts/terminal/cells.h"

#include <algorithm>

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
  const host::Rect all{0, 0, width, height};
  bool fresh = scaler_.configure_exact_area(picture.width, picture.height, all);
  if (width != width_ || height != height_ || fresh) {
    fresh = true;
    width_ = width;
    height_ = height;
    scaled_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  mark(picture);
  const bool whole = fresh || marked_all_;
  marked_all_ = false;
  if (width_ > 0 && height_ > 0 && picture.width > 0 && picture.height > 0) {
    if (whole) {
      scaler_.sum_rows(picture, {0, 0, picture.width, picture.height});
      changed_.push_back(all);
    } else {
      find_changed(picture);
    }
    for (const host::Rect& area : changed_) {
      scaler_.scale_kept(area, scaled_.data(), width_);
    }
  }
  std::fill(marks_.begin(), marks_.end(), 0);
  return scaled_;
}

void AreaScaler::find_changed(const pc::Picture& picture) {
  // The changed quarters of tiles (the marks' bits say which quarters hold the changes), in runs:
  // their rows summed across again, and the scaled pixels over them marked, so that each is worked
  // out once however many changed quarters it covers. A line across the picture so costs the sums
  // of about half the rows of its tiles.
  dirty_.assign(scaled_.size(), 0);
  for (const host::Rect& run : host::changed_quarter_areas(marks_, picture.width, picture.height)) {
    scaler_.sum_rows(picture, run);
    const host::Rect area = scaler_.output_area(run);
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::fill_n(dirty_.begin() + y * width_ + area.x, area.width, std::uint8_t{1});
    }
  }
  // The dirty runs of each row; a run under one of the same columns extends it downwards.
  open_.clear();
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = &dirty_[static_cast<std::size_t>(y * width_)];
    runs_.clear();
    for (int x = 0; x < width_;) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < width_ && row[x] != 0) {
        ++x;
      }
      runs_.push_back({first, y, x - first, 1});
    }
    for (host::Rect& run : runs_) {
      for (host::Rect& above : open_) {
        if (above.width > 0 && above.x == run.x && above.width == run.width) {
          run = {above.x, above.y, above.width, above.height + 1};
          above.width = 0;
        }
      }
    }
    for (const host::Rect& above : open_) {
      if (above.width > 0) {
        changed_.push_back(above);
      }
    }
    std::swap(open_, runs_);
  }
  changed_.insert(changed_.end(), open_.begin(), open_.end());
}

}  // namespace host::term
