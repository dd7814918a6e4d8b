#include "hosts/common/geometry.h"

#include <algorithm>

namespace console {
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

std::vector<Rect> changed_areas(const Picture& picture, int band_height) {
  if (picture.changed.size() != static_cast<std::size_t>(picture.height)) {
    return {{0, 0, picture.width, picture.height}};
  }
  std::vector<Rect> areas;
  for (int top = 0; top < picture.height; top += band_height) {
    const int bottom = std::min(top + band_height, picture.height);
    int left = picture.width;
    int right = -1;
    for (int y = top; y < bottom; ++y) {
      const Picture::Span span = picture.changed[static_cast<std::size_t>(y)];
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

Rect scaled_area(const Rect& area, int picture_width, int picture_height, const Rect& frame) {
  const int x0 = first_sampling(area.x, picture_width, frame.width);
  const int x1 = first_sampling(area.x + area.width, picture_width, frame.width);
  const int y0 = first_sampling(area.y, picture_height, frame.height);
  const int y1 = first_sampling(area.y + area.height, picture_height, frame.height);
  return {frame.x + x0, frame.y + y0, x1 - x0, y1 - y0};
}

}  // namespace console
