#include "hosts/web/web_screen.h"

#include "hosts/web/web_page.h"

namespace host::web {
namespace {

// Each part put on the canvas costs the page a call and the browser a copy of its own, worth
// about as much as some thousand pixels more: parts closer than that go as one.
constexpr long long kPixelsPerShow = 1024;
// The same for the parts the module scaled, in canvas pixels.
constexpr long long kScaledPixelsPerShow = 1024;

// 0xRRGGBB as the bytes red, green, blue and an opaque alpha, read as a little-endian word.
constexpr std::uint32_t canvas_order(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x0000FF00u) | ((rgb >> 16) & 0xFFu) | ((rgb & 0xFFu) << 16);
}

}  // namespace

void WebScreen::set_output(WebOutput output) {
  output_ = output;
  output_changed_ = true;
}

host::Rect WebScreen::scale(const host::Rect& picture_area) {
  const host::Rect area = scaler_.output_area(picture_area);
  if (area.width <= 0 || area.height <= 0) {
    return area;
  }
  scaler_.scale(rgba_, area, scaled_.data(), output_.width);
  // Shrunk on an axis, the scaler sums the three colours and leaves the fourth byte out: the
  // alpha goes back in.
  const host::Rect& box = scaler_.box();
  if (box.width < rgba_.width || box.height < rgba_.height) {
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::uint32_t* row = scaled_.data() + static_cast<std::size_t>(y) * output_.width;
      for (int x = area.x; x < area.x + area.width; ++x) {
        row[x] |= 0xFF000000u;
      }
    }
  }
  return area;
}

void WebScreen::show(const pc::Picture& picture) {
  const int width = picture.width;
  const int height = picture.height;
  const bool scaling = output_.width > 0 && output_.height > 0;
  const bool new_size = width != rgba_.width || height != rgba_.height;
  const bool whole = new_size || output_changed_;
  if (new_size) {
    rgba_.width = width;
    rgba_.height = height;
    rgba_.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
  }
  if (scaling && whole) {
    scaled_.assign(static_cast<std::size_t>(output_.width) * output_.height, 0xFF000000u);
    scaler_.configure(
        output_.mode, width, height,
        host::picture_box(output_.mode, width, height, output_.width, output_.height));
    page::show_scaled(reinterpret_cast<const std::uint8_t*>(scaled_.data()), output_.width,
                      output_.height, 0, 0, output_.width, output_.height);  // the black borders
  }
  output_changed_ = false;
  // The changed parts, whole tiles where the page copies them (each part a call), their quarters
  // where the module scales them (closer to what changed, fewer pixels to scale). Only they are
  // converted: a row's changed span can reach across the picture (lines turning about its
  // centre) where the changed tiles are few.
  const std::vector<Rect> changed = whole     ? std::vector<Rect>{{0, 0, width, height}}
                                    : scaling ? changed_quarter_areas(picture)
                                              : changed_tile_areas(picture);
  for (const Rect& area : changed) {
    for (int y = area.y; y < area.y + area.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width;
      for (int x = area.x; x < area.x + area.width; ++x) {
        rgba_.pixels[row + x] = canvas_order(picture.pixels[row + x]);
      }
    }
  }
  if (!scaling) {
    // The changed tiles go to the canvas, nearby ones together: changes spread over the picture
    // (lines turning about its centre) leave most of it as it was, and the still parts are
    // neither converted again nor copied.
    for (const Rect& area : join_nearby(changed, kPixelsPerShow)) {
      page::show(reinterpret_cast<const std::uint8_t*>(rgba_.pixels.data()), width, height, area.x,
                 area.y, area.width, area.height);
    }
    return;
  }
  // Scaled by the module: each changed part is scaled on its own (the still picture between
  // them is not scaled again), and the scaled parts go to the canvas, nearby ones together.
  // The page learns of the native picture once.
  std::vector<Rect> scaled;
  for (const Rect& area : changed) {
    const Rect out = scale(area);
    if (out.width > 0 && out.height > 0) {
      scaled.push_back(out);
    }
  }
  if (scaled.empty()) {
    return;
  }
  page::show(reinterpret_cast<const std::uint8_t*>(rgba_.pixels.data()), width, height, 0, 0, width,
             height);
  for (const Rect& out : join_nearby(std::move(scaled), kScaledPixelsPerShow)) {
    page::show_scaled(reinterpret_cast<const std::uint8_t*>(scaled_.data()), output_.width,
                      output_.height, out.x, out.y, out.width, out.height);
  }
}

}  // namespace host::web
