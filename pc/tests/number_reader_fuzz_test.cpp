// Random texts through the number reader: it must stay inside the text, read a number only from
// digits, and agree with itself when the unread rest is cut off.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "pc/number_reader.h"

namespace pc {
namespace {

TEST(NumberReaderFuzz, StaysInsideTheTextAndIgnoresTheRest) {
  const std::string alphabet = "0123456789+-.eEdD&HhOoQqBb xyz,\t\n\r\x1A\"";
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) {
      text.push_back(alphabet[pick(random)]);
    }
    for (const AmpersandForm form :
         {AmpersandForm::radix_letter_only, AmpersandForm::octal_fallback}) {
      const NumberReading whole = read_number(text, form);
      ASSERT_LE(whole.length, text.size()) << text;
      ASSERT_FALSE(std::isnan(whole.value)) << text;
      if (!whole.has_digit) {
        ASSERT_EQ(whole.value, 0) << text;
      }
      // What follows the number plays no part in its value.
      const NumberReading cut = read_number(text.substr(0, whole.length), form);
      ASSERT_EQ(cut.value, whole.value) << text;
      ASSERT_EQ(cut.has_digit, whole.has_digit) << text;
    }
  }
}

}  // namespace
}  // namespace pc
