// The number reader on arbitrary bytes, in both "&" forms: it stays inside the text, reads a value
// only from digits, ignores what follows the number, and its single value is the double's value
// rounded to single precision (at most one step apart, for texts on a rounding midpoint).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pc/number_reader.h"

namespace {

bool single_matches(float single, double value) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (std::fabs(value) > kMax) {
    // Past the largest single: the text rounds to it or beyond.
    return std::fabs(single) == kInf || std::fabs(single) == kMax;
  }
  const auto narrowed = static_cast<float>(value);
  return single == narrowed || std::nextafter(single, kInf) == narrowed ||
         std::nextafter(single, -kInf) == narrowed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto form :
       {pc::AmpersandForm::radix_letter_only, pc::AmpersandForm::octal_fallback}) {
    const pc::NumberReading whole = pc::read_number(text, form);
    FUZZ_CHECK(whole.length <= text.size());
    FUZZ_CHECK(!std::isnan(whole.value) && !std::isnan(whole.single));
    if (!whole.has_digit || whole.overflow) {
      FUZZ_CHECK(whole.value == 0 && whole.single == 0);
    }
    if (whole.overflow) {
      FUZZ_CHECK(whole.has_digit);
    }
    FUZZ_CHECK(single_matches(whole.single, whole.value));
    const pc::NumberReading cut = pc::read_number(text.substr(0, whole.length), form);
    FUZZ_CHECK(cut.value == whole.value && cut.single == whole.single);
    FUZZ_CHECK(cut.has_digit == whole.has_digit && cut.overflow == whole.overflow);
    FUZZ_CHECK(cut.length == whole.length);
  }
  return 0;
}
