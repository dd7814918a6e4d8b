// The fuzz targets' model of the PC keyboard: which scan codes it reports after a code 0.
#pragma once

#include <cstdint>

// Ctrl+@ (3), Shift+Tab (15), Alt+letter, F1-F10 in their four sets, the cursor block, Alt+digit,
// F11 and F12 in four sets.
inline bool pc_extended_scan(std::uint8_t scan) {
  return scan == 3 || scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
         (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 ||
         scan == 73 || scan == 75 || scan == 77 || (scan >= 79 && scan <= 83) ||
         (scan >= 84 && scan <= 113) || (scan >= 120 && scan <= 129) ||
         (scan >= 133 && scan <= 140);
}
