// The pseudo-random generator: a 32-bit linear congruential sequence.
#include <cstring>

#include "console/console.h"
#include "console/detail/machine.h"

namespace console {

double random_number() {
  Machine& m = enter();
  m.seed = m.seed * 134775813u + 1u;
  return static_cast<double>(m.seed >> 1) * (1.0 / 2147483648.0);
}

void seed_random(float x) {
  Machine& m = enter();
  // The float's bits as they are (std::memcpy, as the web build's library has no std::bit_cast).
  static_assert(sizeof(m.seed) == sizeof(x));
  std::memcpy(&m.seed, &x, sizeof x);
}

}  // namespace console
