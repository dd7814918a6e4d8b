#include "pc/number_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace console {

int digit_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'Z') {
    return c - 'A' + 10;
  }
  return 99;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Radix numbers are 16-bit words when four hex digits hold them (&HFFFF is -1), 32-bit words
// up to eight; larger ones keep their plain value.
double radix_value(std::uint64_t value) {
  if (value <= 0xFFFF) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }
  if (value <= 0xFFFFFFFFu) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  return static_cast<double>(value);
}

NumberReading read_radix(std::string_view text, std::size_t pos, AmpersandForm ampersand) {
  NumberReading result;
  int base = 0;
  if (pos < text.size()) {
    switch (text[pos]) {
      case 'H':
      case 'h':
        base = 16;
        ++pos;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        base = 8;
        ++pos;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++pos;
        break;
      default:
        if (ampersand == AmpersandForm::octal_fallback) {
          base = 8;
        }
    }
  }
  if (base == 0) {
    return result;
  }
  std::uint64_t value = 0;
  while (pos < text.size() && digit_value(text[pos]) < base) {
    if (value < (std::uint64_t{1} << 40)) {
      value = value * static_cast<std::uint64_t>(base) +
              static_cast<std::uint64_t>(digit_value(text[pos]));
    }
    result.has_digit = true;
    ++pos;
  }
  result.value = result.has_digit ? radix_value(value) : 0;
  result.length = pos;
  return result;
}

NumberReading read_decimal(std::string_view text, std::size_t pos) {
  NumberReading result;
  std::string normal;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    normal.push_back(text[pos++]);
  }
  while (pos < text.size() && is_digit(text[pos])) {
    normal.push_back(text[pos++]);
    result.has_digit = true;
  }
  if (pos < text.size() && text[pos] == '.') {
    normal.push_back(text[pos++]);
    while (pos < text.size() && is_digit(text[pos])) {
      normal.push_back(text[pos++]);
      result.has_digit = true;
    }
  }
  if (result.has_digit && pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::size_t exponent = pos + 1;
    std::string digits = "e";
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      digits.push_back(text[exponent++]);
    }
    bool exponent_digit = false;
    while (exponent < text.size() && is_digit(text[exponent])) {
      digits.push_back(text[exponent++]);
      exponent_digit = true;
    }
    // The letter (and its sign) belong to the number even without digits: "1E" reads as 1.
    pos = exponent;
    if (exponent_digit) {
      normal += digits;
    }
  }
  result.value = result.has_digit ? std::strtod(normal.c_str(), nullptr) : 0;
  result.length = pos;
  return result;
}

}  // namespace

NumberReading read_number(std::string_view text, AmpersandForm ampersand) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) {
    ++pos;
  }
  if (pos < text.size() && text[pos] == '&') {
    return read_radix(text, pos + 1, ampersand);
  }
  return read_decimal(text, pos);
}

}  // namespace console
