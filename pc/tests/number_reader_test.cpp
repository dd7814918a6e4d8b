// The number reader's edges: "&" words in every base at the 16-bit boundary, and the single value
// of decimal texts (rounded once, infinite past the single range).
#include "pc/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace pc {
namespace {

TEST(NumberReader, AmpersandNumbersAreSixteenBitWordsInEveryBase) {
  const std::string ones16(16, '1');
  const struct {
    std::string text;
    double value;  // when the word fits
    bool overflow;
  } cases[] = {
      {"&H7FFF", 32767, false},
      {"&H8000", -32768, false},
      {"&HFFFF", -1, false},
      {"&H0000FFFF", -1, false},  // leading zeros are no part of the size
      {"&H10000", 0, true},
      {"&HFFFFFFFF", 0, true},         // once a 32-bit -1
      {"&H123456789ABCDEF", 0, true},  // once cut to &H123456789AB without notice
      {"&O77777", 32767, false},
      {"&O177777", -1, false},
      {"&Q100000", -32768, false},
      {"&O200000", 0, true},
      {"&B" + ones16, -1, false},
      {"&B0" + ones16, -1, false},
      {"&B1" + std::string(16, '0'), 0, true},
      {"&H", 0, false},
  };
  for (const auto& c : cases) {
    for (const AmpersandForm form :
         {AmpersandForm::radix_letter_only, AmpersandForm::octal_fallback}) {
      const NumberReading r = read_number(c.text + ",9", form);
      EXPECT_EQ(r.overflow, c.overflow) << c.text;
      EXPECT_EQ(r.value, c.value) << c.text;
      EXPECT_EQ(r.single, static_cast<float>(c.value)) << c.text;
      // Every digit belongs to the number, past an overflow too.
      EXPECT_EQ(r.length, c.text.size()) << c.text;
    }
  }
  // The octal form without a letter follows the same rule.
  const struct {
    const char* text;
    double value;
    bool overflow;
  } bare[] = {{"&177777", -1, false}, {"&77777", 32767, false}, {"&200000", 0, true}};
  for (const auto& c : bare) {
    const NumberReading r = read_number(c.text, AmpersandForm::octal_fallback);
    EXPECT_EQ(r.overflow, c.overflow) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(read_number(c.text, AmpersandForm::radix_letter_only).has_digit, false) << c.text;
  }
}

TEST(NumberReader, AnAmpersandWithoutDigitsTakesTheSameLengthWhateverFollows) {
  // The "&" (and a radix letter) are taken; reading only the taken part gives the same reading.
  const struct {
    const char* text;
    AmpersandForm form;
    std::size_t length;
  } cases[] = {
      {"&~FFFF", AmpersandForm::octal_fallback, 1}, {"&~FFFF", AmpersandForm::radix_letter_only, 1},
      {"&", AmpersandForm::radix_letter_only, 1},   {"&Hx", AmpersandForm::radix_letter_only, 2},
      {"  &9", AmpersandForm::octal_fallback, 3},
  };
  for (const auto& c : cases) {
    const NumberReading whole = read_number(c.text, c.form);
    EXPECT_FALSE(whole.has_digit) << c.text;
    EXPECT_EQ(whole.length, c.length) << c.text;
    EXPECT_EQ(read_number(std::string(c.text).substr(0, whole.length), c.form).length, c.length)
        << c.text;
  }
}

TEST(NumberReader, DecimalTextsKeepTheirDoubleAndASingleRoundedOnce) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* text;
    double value;
    float single;
  } cases[] = {
      {"3.49999999", 3.49999999, 3.5f},
      {"2.50000001", 2.50000001, 2.5f},
      {"0.1", 0.1, 0.1f},
      {"-7.25", -7.25, -7.25f},
      // Just above the midpoint between 2.5 and the next single: the double lands on the
      // midpoint itself, and only rounding from the text gives the upper single.
      {"2.5000001192092895507812500001", 2.50000011920928955078125, 2.50000023841857910156f},
      {"3.4028235E38", 3.4028235e38, kMax},
      {"3.4028236E38", 3.4028236e38, kInf},
      {"-3.4028236E38", -3.4028236e38, -kInf},
      {"1E39", 1e39, kInf},
      {"1E-50", 1e-50, 0.0f},
  };
  for (const auto& c : cases) {
    const NumberReading r = read_number(c.text, AmpersandForm::radix_letter_only);
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.single, c.single) << c.text;
    EXPECT_FALSE(r.overflow) << c.text;
  }
  EXPECT_TRUE(std::isinf(read_number("1D400", AmpersandForm::radix_letter_only).value));
}

}  // namespace
}  // namespace pc
