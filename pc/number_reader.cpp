/*
 * Turns the start of a text into a number and tells how much of the text it took, so that a caller
 * can go on from there. read_number skips blanks and then decides on one character: "&" leads to
 * read_radix, anything else to read_decimal. Both get the whole text and a start position rather
 * than a cut-off piece, so length counts from the text's first character. Without a digit, value
 * and single stay 0.
 */
#include "pc/number_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace pc {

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
  // Above every base, so a test of the form "digit_value(c) < base" also ends at characters that
  // are no digits.
  return 99;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
        // pos stays put here, because the character is itself the first digit: "&17" reads as 15,
        // while "&9" has no octal digit and takes only the "&".
        if (ampersand == AmpersandForm::octal_fallback) {
          base = 8;
        }
    }
  }
  if (base == 0) {
    result.length = pos;  // the "&" alone, as when a letter comes without digits
    return result;
  }
  // The digits are all taken even past the overflow, so the rest of the text starts after them.
  std::uint32_t word = 0;
  while (pos < text.size() && digit_value(text[pos]) < base) {
    // Adding stops at the first excess, so word cannot wrap round: the largest step is 0xFFFF * 16
    // + 15, well within 32 bits.
    if (!result.overflow) {
      word = word * static_cast<std::uint32_t>(base) +
             static_cast<std::uint32_t>(digit_value(text[pos]));
      result.overflow = word > 0xFFFF;
    }
    result.has_digit = true;
    ++pos;
  }
  if (result.has_digit && !result.overflow) {
    result.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(word));
    result.single = static_cast<float>(result.value);
  }
  result.length = pos;
  return result;
}

// Copies the accepted characters into normal, a spelling that strtod and strtof take whole.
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
  // An exponent needs a digit before it, so "E5" or ".E5" is not read as a number.
  if (result.has_digit && pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::size_t exponent = pos + 1;
    // D becomes e, which the C library understands: "1.5D2" is passed on as "1.5e2" and gives 150.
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
  if (result.has_digit) {
    // Each precision from the text itself, so that the single value is rounded only once.
    result.value = std::strtod(normal.c_str(), nullptr);
    result.single = std::strtof(normal.c_str(), nullptr);
  }
  // A lone sign or point still counts as taken, though has_digit is false.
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

}  // namespace pc
