// Code page 437: the byte set of every text the programs show or read.
// Texts are written in the source as UTF-8 literals with the _cp suffix and become code page 437
// bytes at compile time, so "ä"_cp is the one byte 0x84 and "°"_cp is 0xF8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/utf8.h"

namespace pc {

// Unicode code point of the glyph that each code page 437 byte shows, control codes included.
// clang-format off
inline constexpr std::array<char32_t, 256> kCp437Glyphs = {
    U'\u0000', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼',      U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔',
    U'▲',      U'▼', U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+',
    U',',      U'-', U'.', U'/', U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':',
    U';',      U'<', U'=', U'>', U'?', U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I',
    U'J',      U'K', U'L', U'M', U'N', U'O', U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X',
    U'Y',      U'Z', U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h',      U'i', U'j', U'k', U'l', U'm', U'n', U'o', U'p', U'q', U'r', U's', U't', U'u', U'v',
    U'w',      U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à',
    U'å',      U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö',
    U'ò',      U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú',
    U'ñ',      U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓',
    U'│',      U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴',
    U'┬',      U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨',
    U'╤',      U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',      U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε',
    U'∩',      U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²',
    U'■',      U'\u00A0'};
// clang-format on

// The code page 437 byte for a code point, or -1 when the code page has no such glyph.
// Code points below 0x80 are the bytes themselves, so control bytes written as escapes in a
// literal ("\r", "\x1A") stay what they are.
constexpr int cp437_from_code_point(char32_t code_point) {
  if (code_point < 0x80) {
    return static_cast<int>(code_point);
  }
  if (code_point == U'β') {  // the German sharp s and the Greek beta share one glyph
    return 0xE1;
  }
  for (int byte = 0x80; byte < 256; ++byte) {
    if (kCp437Glyphs[byte] == code_point) {
      return byte;
    }
  }
  for (int byte = 1; byte < 0x20; ++byte) {
    if (kCp437Glyphs[byte] == code_point) {
      return byte;
    }
  }
  return kCp437Glyphs[0x7F] == code_point ? 0x7F : -1;
}

// The compile-time steps of the _cp literal below; nothing else uses them (a UTF-8 text is read
// with pc::decode_utf8 of pc/utf8.h).
namespace detail {

// The number of characters of a UTF-8 text; an ill-formed subpart counts as one (U+FFFD, which no
// code page 437 glyph uses).
constexpr std::size_t cp437_length(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) {
    decode_utf8(utf8, i);
  }
  return count;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      bytes[i] = text[i];
    }
  }
  constexpr std::string_view view() const { return {bytes, N - 1}; }
};

}  // namespace detail

// A code page 437 text made at compile time; converts to std::string_view wherever a text is taken.
template <std::size_t N>
struct Cp437Literal {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  constexpr std::size_t size() const { return N; }
};

template <detail::Utf8Literal L>
consteval auto operator""_cp() {
  constexpr std::size_t kLength = detail::cp437_length(L.view());
  Cp437Literal<kLength> result;
  std::size_t in = 0;
  for (std::size_t out = 0; out < kLength; ++out) {
    const int byte = cp437_from_code_point(decode_utf8(L.view(), in));
    if (byte < 0) {
      throw "character has no code page 437 glyph";  // stops compilation
    }
    result.bytes[out] = static_cast<char>(byte);
  }
  return result;
}

// Run-time conversions, for typed characters and for tests that read a screen back as text.
// Characters without a code page 437 glyph are dropped by to_cp437.
std::string to_cp437(std::string_view utf8);
std::string from_cp437(std::string_view cp437);
// The code page 437 byte for a typed code point, or -1.
int cp437_byte(char32_t code_point);

}  // namespace pc

static_assert(pc::kCp437Glyphs[0xFF] == U'\u00A0' && pc::kCp437Glyphs[0xB0] == U'░' &&
                  pc::kCp437Glyphs[0xF8] == U'°' && pc::kCp437Glyphs[0x7F] == U'⌂',
              "code page 437 table out of step");
