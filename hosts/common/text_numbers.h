// Numbers and sizes as people write them on the command line and in the settings file.
#pragma once

#include <optional>
#include <string_view>

#include "hosts/common/geometry.h"

namespace host {

// A whole decimal number from low to high, the whole text and nothing else.
std::optional<int> parse_whole_number(std::string_view text, int low, int high);

// "WIDTHxHEIGHT", each side a whole number from low to high.
std::optional<Size> parse_size(std::string_view text, int low, int high);

}  // namespace host
