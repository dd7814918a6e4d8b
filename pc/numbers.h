// The number model of the programs: 16-bit integers stored by rounding ties to even and left
// unchanged on overflow, single-precision reals, truncating integer parts and integer division.
#pragma once

#include <cmath>
#include <cstdint>

namespace pc {

// Nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Relies on the default floating-point rounding mode, which the programs never change.
inline double round_half_even(double value) { return std::nearbyint(value); }

// Whether a real rounds to a value that a 16-bit integer can hold.
inline bool fits_int16(double value) {
  const double rounded = round_half_even(value);
  return rounded >= -32768.0 && rounded <= 32767.0;
}

// Stores a real into a 16-bit integer variable: rounded, ties to even; a value that does not fit
// leaves the variable as it was, with no message.
inline void store_int16(std::int16_t& variable, double value) {
  if (fits_int16(value)) {
    variable = static_cast<std::int16_t>(round_half_even(value));
  }
}

// The rounded 16-bit value of a real that is known to fit.
inline std::int16_t to_int16(double value) {
  std::int16_t result = 0;
  store_int16(result, value);
  return result;
}

// Stores an extended-precision intermediate into a single-precision variable.
inline float to_single(double value) { return static_cast<float>(value); }

// The integer part of a real, truncated toward zero (as used with random numbers). It is a real
// itself, so it holds the part of any value (3e9 and -1e10 too); where a 16-bit integer is
// needed, it is stored by the rules above.
inline double int_part(double value) { return std::trunc(value); }

}  // namespace pc
