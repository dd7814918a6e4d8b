/*
 * Turns a key script into keys with times in one pass from left to right. Two values carry the
 * state: the position in the text and the virtual time, which only a wait moves forward, so keys
 * with no wait between them share one time. The first mistake ends the parse with an error set and
 * the keys read so far still in the result, so callers have to look at the error first.
 */
#include "tools/picture/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/timing.h"

namespace console {
namespace {

struct NamedKey {
  std::string_view name;
  KeyStroke key;
};

// These names must be in lower case, because the lookup lowers the script's name before comparing.
constexpr std::array kNamedKeys = {
    NamedKey{"enter", char_key(code::kEnter)},
    NamedKey{"esc", char_key(code::kEsc)},
    NamedKey{"tab", char_key(code::kTab)},
    NamedKey{"backspace", char_key(code::kBackspace)},
    NamedKey{"space", char_key(' ')},
    NamedKey{"up", extended_key(scan::kUp)},
    NamedKey{"down", extended_key(scan::kDown)},
    NamedKey{"left", extended_key(scan::kLeft)},
    NamedKey{"right", extended_key(scan::kRight)},
    NamedKey{"home", extended_key(scan::kHome)},
    NamedKey{"end", extended_key(scan::kEnd)},
    NamedKey{"pgup", extended_key(scan::kPageUp)},
    NamedKey{"pgdn", extended_key(scan::kPageDown)},
    NamedKey{"ins", extended_key(scan::kInsert)},
    NamedKey{"del", extended_key(scan::kDelete)},
};

std::string lower(std::string_view text) {
  std::string result(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes of UTF-8 text can be where char is signed.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// The key a name in braces stands for; false when there is none.
bool named_key(std::string_view name, KeyStroke& key) {
  const std::string wanted = lower(name);
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == wanted) {
      key = named.key;
      return true;
    }
  }
  int number = 0;
  if (wanted.size() >= 2 && wanted[0] == 'f') {
    const char* end = wanted.data() + wanted.size();
    const auto [rest, problem] = std::from_chars(wanted.data() + 1, end, number);
    // The whole rest of the name must be the number, so "f1x" is refused; "f10" gives kF1 + 9.
    if (problem == std::errc{} && rest == end && number >= 1 && number <= 10) {
      key = extended_key(static_cast<std::uint8_t>(scan::kF1 + number - 1));
      return true;
    }
  }
  return false;
}

}  // namespace

KeyScript parse_key_script(std::string_view utf8) {
  KeyScript script;
  std::int64_t at = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // The doubled brace is tested first, or the branch below would take it for the start of a
    // name.
    if (utf8[i] == '{' && i + 1 < utf8.size() && utf8[i + 1] == '{') {
      script.keys.push_back({at, char_key('{')});
      i += 2;
      continue;
    }
    if (utf8[i] == '{') {
      const std::size_t close = utf8.find('}', i);
      if (close == std::string_view::npos) {
        script.error = "a '{' without its '}'";
        return script;
      }
      const std::string_view inside = utf8.substr(i + 1, close - i - 1);
      i = close + 1;
      // The space is part of the match, so "{wait}" falls through to the key names and is refused
      // there.
      if (lower(inside.substr(0, 5)) == "wait ") {
        const std::string seconds(inside.substr(5));
        char* end = nullptr;
        const double value = std::strtod(seconds.c_str(), &end);
        // An empty number needs its own test, as strtod stops at the terminator there too; the
        // negated comparison also refuses NaN.
        if (seconds.empty() || *end != '\0' || !(value >= 0)) {
          script.error = "{" + std::string(inside) + "}: not a number of seconds";
          return script;
        }
        // Waits add up: in "{wait 1}a{wait 2}b" the a comes at 1 second and the b at 3.
        at += seconds_to_cycles(value);
        continue;
      }
      KeyStroke key;
      if (!named_key(inside, key)) {
        script.error = "{" + std::string(inside) + "}: no such key";
        return script;
      }
      script.keys.push_back({at, key});
      continue;
    }
    const std::size_t start = i;
    // Decoding moves i past the character, which ends this round of the loop and lets the error
    // quote all of its bytes.
    const int byte = cp437_byte(detail::decode_utf8(utf8, i));
    if (byte < 0) {
      script.error = "'" + std::string(utf8.substr(start, i - start)) + "' cannot be typed";
      return script;
    }
    script.keys.push_back({at, char_key(static_cast<std::uint8_t>(byte))});
  }
  return script;
}

}  // namespace console
