// UTF-8 read byte by byte, with the Unicode standard's rule for ill-formed input (its "maximal
// subpart" practice): a sequence is well-formed only as the table of well-formed byte sequences
// allows (no overlong forms, no surrogates, nothing past U+10FFFF); each maximal ill-formed
// subpart (a lead with as many fitting continuation bytes as came, or a byte that starts nothing)
// counts as one U+FFFD, and the byte that broke a sequence off is read afresh, never swallowed.
// Every reader of typed or scripted text uses this one rule.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

class Utf8Decoder {
 public:
  enum class Step : std::uint8_t {
    more,     // the byte continues a sequence that is not complete yet
    done,     // code_point() is a whole character (the byte ended it)
    invalid,  // the bytes so far, this one included, are one ill-formed subpart
    // The bytes before this one were an ill-formed (cut off) subpart; this byte was not taken
    // and must be given again, as the start of what follows.
    invalid_before,
  };

  constexpr Step feed(std::uint8_t byte) {
    if (left_ == 0) {
      return start(byte);
    }
    if (byte < low_ || byte > high_) {
      left_ = 0;
      return Step::invalid_before;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ == 0 ? Step::done : Step::more;
  }
  // The character of the last Step::done.
  constexpr char32_t code_point() const { return code_point_; }
  // Whether a sequence has begun and waits for more bytes (at the end of the input it is one
  // ill-formed subpart).
  constexpr bool pending() const { return left_ > 0; }
  constexpr void reset() { left_ = 0; }

 private:
  constexpr Step start(std::uint8_t byte) {
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
      code_point_ = byte;
      return Step::done;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      left_ = 1;
      code_point_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      left_ = 2;
      code_point_ = byte & 0x0Fu;
      low_ = byte == 0xE0 ? 0xA0 : 0x80;   // below: overlong
      high_ = byte == 0xED ? 0x9F : 0xBF;  // above: surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      left_ = 3;
      code_point_ = byte & 0x07u;
      low_ = byte == 0xF0 ? 0x90 : 0x80;   // below: overlong
      high_ = byte == 0xF4 ? 0x8F : 0xBF;  // above: past U+10FFFF
    } else {
      return Step::invalid;  // a continuation byte alone, C0, C1 or F5-FF: never a lead
    }
    return Step::more;
  }

  char32_t code_point_ = 0;
  int left_ = 0;
  std::uint8_t low_ = 0x80;  // the range the next continuation byte must be in
  std::uint8_t high_ = 0xBF;
};

// Decodes the character starting at text[i] and moves i past it; an ill-formed subpart gives
// U+FFFD and moves i past that subpart only. valid, when given, says whether the bytes were a
// well-formed character.
constexpr char32_t decode_utf8(std::string_view text, std::size_t& i, bool* valid = nullptr) {
  Utf8Decoder decoder;
  while (i < text.size()) {
    const Utf8Decoder::Step step = decoder.feed(static_cast<std::uint8_t>(text[i]));
    if (step == Utf8Decoder::Step::invalid_before) {
      break;
    }
    ++i;
    if (step == Utf8Decoder::Step::done) {
      if (valid != nullptr) {
        *valid = true;
      }
      return decoder.code_point();
    }
    if (step == Utf8Decoder::Step::invalid) {
      break;
    }
  }
  if (valid != nullptr) {
    *valid = false;
  }
  return kReplacementCharacter;
}

}  // namespace pc
