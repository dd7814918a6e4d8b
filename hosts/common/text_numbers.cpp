/*
 * Turns text into whole numbers and sizes, giving no value rather than a partial or clamped one. A
 * size is split at its first 'x', so "800x600x2" fails on its second half, "600x2".
 */
#include "hosts/common/text_numbers.h"

#include <charconv>
#include <system_error>

namespace host {

std::optional<int> parse_whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character that is no digit: "5%" gives 5, and
  // the end check refuses it.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

std::optional<Size> parse_size(std::string_view text, int low, int high) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) {
    return std::nullopt;
  }
  const auto width = parse_whole_number(text.substr(0, x), low, high);
  const auto height = parse_whole_number(text.substr(x + 1), low, high);
  if (!width || !height) {
    return std::nullopt;
  }
  return Size{*width, *height};
}

}  // namespace host
