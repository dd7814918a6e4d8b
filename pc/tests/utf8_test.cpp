// UTF-8 with the Unicode standard's handling of ill-formed input: one U+FFFD per maximal subpart.
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

std::vector<char32_t> decode_all(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    out.push_back(decode_utf8(text, i));
  }
  return out;
}

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8, EachMaximalIllFormedSubpartIsOneReplacement) {
  struct Case {
    std::string_view bytes;
    std::vector<char32_t> expected;
  };
  const Case cases[] = {
      // The standard's own example of maximal subparts.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
      {"\xC3\xA4\xE2\x94\x80\xF0\x9F\x98\x80", {U'ä', U'─', U'\U0001F600'}},
      {"\xC3$", {R, U'$'}},  // cut off: the next byte is not swallowed
      {"\xC0\x80", {R, R}},  // overlong 2-byte forms have no lead
      {"\xC1\xBF", {R, R}},
      {"\xE0\x80\x9D", {R, R, R}},  // overlong 3-byte: E0 takes A0-BF only
      {"\xE0\xA0\x80", {U'\u0800'}},
      {"\xED\xA0\x80", {R, R, R}},  // a surrogate: ED takes 80-9F only
      {"\xED\x9F\xBF", {U'\uD7FF'}},
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},  // overlong 4-byte: F0 takes 90-BF only
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF: F4 takes 80-8F only
      {"\xF4\x8F\xBF\xBF", {U'\U0010FFFF'}},
      {"\xF5\x80", {R, R}},  // F5-FF start nothing
      {"\xFF", {R}},
      {"\xE2\x94", {R}},  // cut off at the end: one subpart
      {"\xF0\x9F\x98"
       "a",
       {R, U'a'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), c.expected) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(Utf8, ByteByByteAgreesWithTheWholeText) {
  // Every two-byte string after a lead, fed to the decoder one byte at a time, gives what the
  // text decoder gives.
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (int next = 0; next < 0x100; ++next) {
      const std::string text = {static_cast<char>(lead), static_cast<char>(next)};
      std::vector<char32_t> fed;
      Utf8Decoder decoder;
      for (std::size_t i = 0; i < text.size();) {
        switch (decoder.feed(static_cast<std::uint8_t>(text[i]))) {
          case Utf8Decoder::Step::done:
            fed.push_back(decoder.code_point());
            ++i;
            break;
          case Utf8Decoder::Step::invalid:
            fed.push_back(R);
            ++i;
            break;
          case Utf8Decoder::Step::invalid_before:
            fed.push_back(R);
            break;
          case Utf8Decoder::Step::more:
            ++i;
            break;
        }
      }
      if (decoder.pending()) {
        fed.push_back(R);
      }
      ASSERT_EQ(fed, decode_all(text)) << lead << " " << next;
    }
  }
}

}  // namespace
}  // namespace pc
