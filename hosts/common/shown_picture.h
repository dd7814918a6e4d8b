// Screenshots for people: the picture as a screen shows it (4:3, sharp scaling) instead of at its
// native size, where 640x200 looks squashed in any image viewer.
#pragma once

#include <optional>
#include <string_view>

#include "hosts/common/geometry.h"
#include "pc/render.h"

namespace host {

// What a screenshot holds: the native picture (the default), the picture as the window shows it
// at its size, or the picture at a size given.
struct ScreenshotSize {
  enum class Kind { native, shown, given };
  Kind kind = Kind::native;
  Size size;  // for given
  friend bool operator==(const ScreenshotSize&, const ScreenshotSize&) = default;
};

// "native", "shown" or WIDTHxHEIGHT (each 16 to 16384); nothing for anything else.
std::optional<ScreenshotSize> parse_screenshot_size(std::string_view text);

// The size of the picture saved: the native size, or the largest 4:3 frame within the window (for
// shown) or within the size given.
Size screenshot_size(const ScreenshotSize& choice, const pc::Picture& native, Size window);

// The native picture scaled with the sharp scaling to the size (which may differ from 4:3).
pc::Picture scaled_picture(const pc::Picture& native, Size size);

}  // namespace host
