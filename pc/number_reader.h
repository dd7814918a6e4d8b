// Reading a number from the start of a text: the form that typed answers and the model text use.
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

enum class AmpersandForm : unsigned char {
  radix_letter_only,  // "&" needs H, O, Q or B; anything else ends the number before it
  octal_fallback,     // "&" followed by another character reads that character as an octal digit
};

struct NumberReading {
  double value = 0;
  // The text's value rounded once to single precision, as a real variable holds it; infinite
  // when it lies beyond the single range.
  float single = 0;
  bool has_digit = false;  // at least one valid digit was read
  // A "&" number beyond the 16-bit word (&HFFFF, &O177777, &B and sixteen ones are the
  // largest); value and single are 0 then.
  bool overflow = false;
  std::size_t length = 0;  // characters taken, leading blanks included
};

// The value of a digit in the bases up to 36 (0-9, then a/A = 10 ...), or 99 for no digit.
int digit_value(char c);

// Skips leading spaces, tabs and line feeds, then reads "&" radix forms or a decimal number with
// optional sign, point, fraction and exponent (E, e, D or d). Stops at the first character that
// cannot continue the number; no number reads as 0. A "&" number is a 16-bit word in any base:
// up to &HFFFF it reads as the signed integer of those bits (&H8000 is -32768, &HFFFF is -1),
// whatever the count of leading zeros; a larger one is an overflow.
NumberReading read_number(std::string_view text, AmpersandForm ampersand);

}  // namespace pc
