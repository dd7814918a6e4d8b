#include "hosts/common/geometry.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace host {
namespace {

// The first frame coordinate whose sample lies at or after picture coordinate a.
int first_sampling(int a, int picture_size, int frame_size) {
  int d =
      static_cast<int>(std::max(0LL, (2LL * a * frame_size - picture_size) / (2LL * picture_size)));
  while (d > 0 && nearest_source(d - 1, picture_size, frame_size) >= a) {
    --d;
  }
  while (d < frame_size && nearest_source(d, picture_size, frame_size) < a) {
    ++d;
  }
  return d;
}

}  // namespace

int nearest_source(int d, int picture_size, int frame_size) {
  return static_cast<int>((2LL * d + 1) * picture_size / (2LL * frame_size));
}

Rect fit_4_by_3(int area_width, int area_height) {
  Rect r;
  if (static_cast<long long>(area_width) * 3 > static_cast<long long>(area_height) * 4) {
    r.height = area_height;
    r.width = area_height * 4 / 3;
  } else {
    r.width = area_width;
    r.height = area_width * 3 / 4;
  }
  r.x = (area_width - r.width) / 2;
  r.y = (area_height - r.height) / 2;
  return r;
}

std::vector<Rect> bars_around(const Rect& box, int area_width, int area_height) {
  const Rect bars[] = {
      {0, 0, area_width, box.y},
      {0, box.y + box.height, area_width, area_height - box.y - box.height},
      {0, box.y, box.x, box.height},
      {box.x + box.width, box.y, area_width - box.x - box.width, box.height},
  };
  std::vector<Rect> found;
  for (const Rect& bar : bars) {
    if (bar.width > 0 && bar.height > 0) {
      found.push_back(bar);
    }
  }
  return found;
}

std::vector<Rect> changed_areas(const pc::Picture& picture, int band_height) {
  if (picture.changed.size() != static_cast<std::size_t>(picture.height)) {
    return {{0, 0, picture.width, picture.height}};
  }
  std::vector<Rect> areas;
  for (int top = 0; top < picture.height; top += band_height) {
    const int bottom = std::min(top + band_height, picture.height);
    int left = picture.width;
    int right = -1;
    for (int y = top; y < bottom; ++y) {
      const pc::Picture::Span span = picture.changed[static_cast<std::size_t>(y)];
      if (span.left <= span.right) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
      }
    }
    if (right >= 0) {
      areas.push_back({left, top, right - left + 1, bottom - top});
    }
  }
  return areas;
}

namespace {

// Tile marks in the layout of pc::Picture::changed_tiles, over a picture of width x height.
struct TileMarks {
  const std::uint8_t* marks;
  int width;
  int height;
  int across;
};

// The runs of changed cells in one row of cells of a grid over the picture: cells of the tile
// size (halves 1) or of the quarters' (halves 2, the row's quarters being those of the marks'
// bits from shift on), side by side as one rect of the row's top and height, those of the last
// column clipped to the picture. Tiles without marks are passed over eight at a time.
void row_runs_of(const TileMarks& tiles, int tile_y, int halves, int shift, int top, int height,
                 std::vector<Rect>& runs) {
  const int across = tiles.across;
  const int cell = pc::Picture::kTileSize / halves;
  const std::uint8_t* marks =
      tiles.marks + static_cast<std::size_t>(tile_y) * static_cast<std::size_t>(across);
  // The bits of the row's cells in each mark, in eight marks read as one word.
  const std::uint64_t lanes =
      (halves == 1 ? 0xFFu : 3u << shift) * std::uint64_t{0x0101010101010101};
  const unsigned cell_bits = halves == 1 ? 0xFFu : 1u << shift;
  int open = -1;  // the first cell of the run under way
  const auto close = [&](int end) {
    if (open >= 0) {
      const int left = open * cell;
      runs.push_back({left, top, std::min(end * cell, tiles.width) - left, height});
      open = -1;
    }
  };
  for (int tx = 0; tx < across;) {
    if (tx + 8 <= across) {
      std::uint64_t word = 0;
      std::memcpy(&word, marks + tx, sizeof word);
      if ((word & lanes) == 0) {
        close(tx * halves);
        tx += 8;
        continue;
      }
    }
    for (int k = 0; k < halves; ++k) {
      const int c = tx * halves + k;
      if (c * cell >= tiles.width) {
        break;
      }
      if ((marks[tx] & (cell_bits << k)) != 0) {
        open = open < 0 ? c : open;
      } else {
        close(c);
      }
    }
    ++tx;
  }
  close((tiles.width + cell - 1) / cell);
}

// The runs of changed cells of the grid (halves as for row_runs_of), and runs with the same
// columns in consecutive rows of cells joined.
std::vector<Rect> changed_cell_runs(const TileMarks& tiles, int halves) {
  const int cell = pc::Picture::kTileSize / halves;
  const int down = (tiles.height + cell - 1) / cell;
  std::vector<Rect> areas;
  std::vector<Rect> row_runs;  // the runs of the cell row above, still open for joining
  std::vector<Rect> runs;      // those of this row
  for (int cy = 0; cy < down; ++cy) {
    const int top = cy * cell;
    const int height = std::min(cell, tiles.height - top);
    runs.clear();
    row_runs_of(tiles, cy / halves, halves, cy % halves * 2, top, height, runs);
    // A run under one of the same columns extends it; the others above are done. (Both rows' runs
    // go from left to right, without overlapping: one walk over the two finds the pairs.)
    std::size_t a = 0;
    for (Rect& run : runs) {
      while (a < row_runs.size() && row_runs[a].x < run.x) {
        ++a;
      }
      if (a < row_runs.size()) {
        Rect& above = row_runs[a];
        if (above.x == run.x && above.width == run.width && above.y + above.height == top) {
          run = {above.x, above.y, above.width, above.height + height};
          above.width = 0;
        }
      }
    }
    for (const Rect& above : row_runs) {
      if (above.width > 0) {
        areas.push_back(above);
      }
    }
    std::swap(row_runs, runs);
  }
  areas.insert(areas.end(), row_runs.begin(), row_runs.end());
  return areas;
}

// The marks of a picture of width x height, or nothing where they do not fit it (a picture
// without tile marks).
std::optional<TileMarks> tile_marks(const std::vector<std::uint8_t>& marks, int width, int height) {
  const int across = (width + pc::Picture::kTileSize - 1) / pc::Picture::kTileSize;
  const int down = (height + pc::Picture::kTileSize - 1) / pc::Picture::kTileSize;
  if (marks.size() != static_cast<std::size_t>(across) * static_cast<std::size_t>(down)) {
    return std::nullopt;
  }
  return TileMarks{marks.data(), width, height, across};
}

}  // namespace

std::vector<Rect> changed_tile_areas(const pc::Picture& picture) {
  const std::optional<TileMarks> tiles =
      tile_marks(picture.changed_tiles, picture.width, picture.height);
  if (!tiles) {
    return {{0, 0, picture.width, picture.height}};
  }
  return changed_cell_runs(*tiles, 1);
}

std::vector<Rect> changed_quarter_areas(const std::vector<std::uint8_t>& marks, int width,
                                        int height) {
  const std::optional<TileMarks> tiles = tile_marks(marks, width, height);
  if (!tiles) {
    return {{0, 0, width, height}};
  }
  return changed_cell_runs(*tiles, 2);
}

std::vector<Rect> changed_quarter_areas(const pc::Picture& picture) {
  return changed_quarter_areas(picture.changed_tiles, picture.width, picture.height);
}

namespace {

long long area_of(const Rect& r) { return static_cast<long long>(r.width) * r.height; }

Rect bounding(const Rect& a, const Rect& b) {
  const int x0 = std::min(a.x, b.x);
  const int y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width);
  const int y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::vector<Rect> join_nearby(std::vector<Rect> rects, long long extra_pixels) {
  // Each rect in turn joins the kept one it adds the fewest pixels to, if that is cheap enough;
  // a rect grown so may now reach others, so the kept ones are gone over again (a few times at
  // most).
  bool joined = true;
  for (int round = 0; joined && round < 4 && rects.size() > 1; ++round) {
    joined = false;
    std::vector<Rect> kept;
    for (const Rect& r : rects) {
      std::size_t best = kept.size();
      long long best_extra = extra_pixels + 1;
      // (only the last few kept are looked at: the rects come from the top down, so those
      // further back lie above and are seldom cheap to join; this keeps the time linear)
      constexpr std::size_t kLookBack = 24;
      for (std::size_t i = kept.size() > kLookBack ? kept.size() - kLookBack : 0; i < kept.size();
           ++i) {
        const long long extra = area_of(bounding(kept[i], r)) - area_of(kept[i]) - area_of(r);
        if (extra < best_extra) {
          best = i;
          best_extra = extra;
        }
      }
      if (best < kept.size()) {
        kept[best] = bounding(kept[best], r);
        joined = true;
      } else {
        kept.push_back(r);
      }
    }
    rects = std::move(kept);
  }
  return rects;
}

Size initial_window_size(int usable_width, int usable_height) {
  const int width = usable_width * 85 / 100;
  const int height = usable_height * 85 / 100;
  const int multiple = std::min(width / 320, height / 240);
  Size size{320 * multiple, 240 * multiple};
  if (size.width < kMinimumWindowSize.width) {
    const Rect fit = fit_4_by_3(width, height);
    size = {fit.width, fit.height};
  }
  return {std::max(size.width, kMinimumWindowSize.width),
          std::max(size.height, kMinimumWindowSize.height)};
}

Rect scaled_area(const Rect& area, int picture_width, int picture_height, const Rect& frame) {
  const int x0 = first_sampling(area.x, picture_width, frame.width);
  const int x1 = first_sampling(area.x + area.width, picture_width, frame.width);
  const int y0 = first_sampling(area.y, picture_height, frame.height);
  const int y1 = first_sampling(area.y + area.height, picture_height, frame.height);
  return {frame.x + x0, frame.y + y0, x1 - x0, y1 - y0};
}

}  // namespace host
