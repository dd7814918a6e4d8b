/*
 * Turns a choice of screenshot size into pixels: the text becomes a choice, the choice with the
 * native picture and the window gives the final size, and the native picture is then scaled to
 * that size in one step. Nothing is kept between calls.
 */
#include "hosts/common/shown_picture.h"

#include "hosts/common/scaler.h"
#include "hosts/common/text_numbers.h"

namespace host {
namespace {

constexpr int kMinSide = 16;
constexpr int kMaxSide = 16384;

}  // namespace

std::optional<ScreenshotSize> parse_screenshot_size(std::string_view text) {
  if (text == "native") {
    return ScreenshotSize{};
  }
  if (text == "shown") {
    return ScreenshotSize{ScreenshotSize::Kind::shown, {}};
  }
  const auto size = parse_size(text, kMinSide, kMaxSide);
  if (!size) {
    return std::nullopt;
  }
  return ScreenshotSize{ScreenshotSize::Kind::given, *size};
}

Size screenshot_size(const ScreenshotSize& choice, const pc::Picture& native, Size window) {
  const Size area = choice.kind == ScreenshotSize::Kind::shown ? window : choice.size;
  // For native the area is not used at all. A window or given size without area falls back to the
  // native size too, so fit_4_by_3 gets positive sides only.
  if (choice.kind == ScreenshotSize::Kind::native || area.width <= 0 || area.height <= 0) {
    return {native.width, native.height};
  }
  const Rect frame = fit_4_by_3(area.width, area.height);
  return {frame.width, frame.height};
}

pc::Picture scaled_picture(const pc::Picture& native, Size size) {
  pc::Picture out;
  out.width = size.width;
  out.height = size.height;
  out.pixels.assign(static_cast<std::size_t>(size.width) * size.height, 0);
  Scaler scaler;
  const Rect box{0, 0, size.width, size.height};
  scaler.configure(ScaleMode::sharp, native.width, native.height, box);
  scaler.scale(native, box, out.pixels.data(), size.width);
  return out;
}

}  // namespace host
