/*
 * Divides two reals as 16-bit integers, with error stops for overflow and a zero divisor.
 */
#include "console/console.h"

namespace console {

std::int16_t int_divide(double dividend, double divisor) {
  if (!pc::fits_int16(dividend) || !pc::fits_int16(divisor)) {
    error_stop(6);
  }
  // Ties round to even: 7.5 and 2.5 become 8 and 2, giving 4.
  const int a = pc::to_int16(dividend);
  const int b = pc::to_int16(divisor);
  if (b == 0) {
    error_stop(11);
  }
  const int quotient = a / b;  // C++ division truncates toward zero
  if (quotient > 32767) {
    error_stop(6);  // -32768 div -1
  }
  return static_cast<std::int16_t>(quotient);
}

}  // namespace console
