/*
 * Turns the text of a key script into strokes with times. One cursor moves over the text and takes
 * a piece at a time: a doubled brace, a braced wait or key name, or a single character. A running
 * time stamps each stroke and only a wait moves it on, so the strokes come out sorted. The first
 * bad piece ends the parse with an error while the keys before it stay in the result, so callers
 * look at the error first.
 */
#include "hosts/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/utf8.h"

namespace host::headless {
namespace {

struct NamedKey {
  std::string_view name;
  pc::KeyStroke key;
};

// Only fixed names stand here; named_key works out the F keys and Ctrl letters itself. A name
// added here also belongs in key_script_names, which is a separate text.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", pc::char_key(pc::code::kEnter)},
    {"Esc", pc::char_key(pc::code::kEsc)},
    {"Tab", pc::char_key(pc::code::kTab)},
    {"Backspace", pc::char_key(pc::code::kBackspace)},
    {"Space", pc::char_key(' ')},
    {"Up", pc::extended_key(pc::scan::kUp)},
    {"Down", pc::extended_key(pc::scan::kDown)},
    {"Left", pc::extended_key(pc::scan::kLeft)},
    {"Right", pc::extended_key(pc::scan::kRight)},
    {"Home", pc::extended_key(pc::scan::kHome)},
    {"End", pc::extended_key(pc::scan::kEnd)},
    {"PgUp", pc::extended_key(pc::scan::kPageUp)},
    {"PgDn", pc::extended_key(pc::scan::kPageDown)},
    {"Ins", pc::extended_key(pc::scan::kInsert)},
    {"Del", pc::extended_key(pc::scan::kDelete)},
};

// The message in wait_seconds_of spells this limit out, so the two change together.
constexpr double kMaxWaitSeconds = 86400;

// A piece of the script as an error message shows it: control bytes as '?', so that the message
// stays one line.
std::string shown(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, the bytes of a UTF-8 character above 0x7F are negative and would pass
    // for control bytes without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      c = '?';
    }
  }
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<pc::KeyStroke> named_key(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (same_name(name, k.name)) {
      return k.key;
    }
  }
  int number = 0;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // The number must fill the rest of the name and lie in range: "F12" gives 12, while "F1x" and
    // "F13" fall through and end as unknown names.
    if (error == std::errc{} && end == name.data() + name.size() && number >= 1 && number <= 12) {
      return pc::extended_key(pc::function_key_scan(number, pc::FunctionKeySet::plain));
    }
  }
  if (name.size() == 6 && same_name(name.substr(0, 5), "Ctrl+") &&
      std::isalpha(static_cast<unsigned char>(name[5])) != 0) {
    // Either case gives the same control code: 'c' becomes 'C', and 'C' - 'A' + 1 is 3.
    return pc::char_key(
        static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1));
  }
  return std::nullopt;
}

// The seconds of "wait SECONDS", or nothing when the text is not a wait.
std::optional<double> wait_seconds_of(std::string_view inside, std::string& error) {
  if (inside.size() < 4 || !same_name(inside.substr(0, 4), "wait")) {
    return std::nullopt;
  }
  std::string_view number = inside.substr(4);
  if (number.empty() || number[0] != ' ') {
    return std::nullopt;
  }
  while (!number.empty() && number[0] == ' ') {
    number.remove_prefix(1);
  }
  double seconds = -1;
  const auto [end, result] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // Written as !(seconds >= 0) so that a NaN, which from_chars can read, is refused too.
  if (result != std::errc{} || end != number.data() + number.size() || !(seconds >= 0) ||
      seconds > kMaxWaitSeconds) {
    error = "bad time in {" + shown(inside) + "} (seconds from 0 to 86400)";
  }
  // A bad time still returns a value, so that the caller stops at the error instead of looking the
  // piece up as a key name.
  return seconds;
}

}  // namespace

KeyScript parse_key_script(std::string_view utf8) {
  KeyScript script;
  std::int64_t at = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // Tested before the single brace, which would otherwise take the second one as part of a name:
    // "{{Enter}" types the text {Enter}.
    if (utf8[i] == '{' && i + 1 < utf8.size() && utf8[i + 1] == '{') {
      script.keys.push_back({at, pc::char_key('{')});
      i += 2;
      continue;
    }
    if (utf8[i] == '{') {
      const std::size_t close = utf8.find('}', i);
      if (close == std::string_view::npos) {
        script.error = "unclosed { in the key script";
        return script;
      }
      const std::string_view inside = utf8.substr(i + 1, close - i - 1);
      i = close + 1;
      if (const auto seconds = wait_seconds_of(inside, script.error)) {
        if (!script.error.empty()) {
          return script;
        }
        // Waits add up: in "a{wait 2}b{wait 1}c" the strokes come at 0, 2 and 3 seconds.
        at += pc::seconds_to_cycles(*seconds);
      } else if (const auto key = named_key(inside)) {
        script.keys.push_back({at, *key});
      } else {
        script.error = "unknown key name {" + shown(inside) + "}";
        return script;
      }
      continue;
    }
    // Decoding moves i past the character, so its start is kept for the messages.
    const std::size_t start = i;
    bool valid = false;
    const char32_t code_point = pc::decode_utf8(utf8, i, &valid);
    if (!valid) {
      char where[64];
      std::snprintf(where, sizeof where, "malformed UTF-8 at byte %zu (0x%02X)", start + 1,
                    static_cast<unsigned>(static_cast<unsigned char>(utf8[start])));
      script.error = where;
      return script;
    }
    const int byte = pc::cp437_byte(code_point);
    if (byte < 0) {
      script.error =
          "'" + shown(utf8.substr(start, i - start)) + "' is no character of the PC's keyboard";
      return script;
    }
    script.keys.push_back({at, pc::char_key(static_cast<std::uint8_t>(byte))});
  }
  return script;
}

std::string_view key_script_names() {
  return "Enter Esc Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del F1-F12 "
         "Ctrl+A-Z";
}

}  // namespace host::headless
