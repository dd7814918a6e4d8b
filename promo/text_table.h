// The advertisement text: 48 colour-escape lines, three pages of sixteen.
#pragma once

#include <cstdint>
#include <vector>

#include "promo/colour_text.h"

namespace promo {

inline constexpr std::int16_t kLastIndex = 47;

// Entries 0 to kLastIndex; those without a line are empty.
std::vector<Text> make_text_table();

}  // namespace promo
