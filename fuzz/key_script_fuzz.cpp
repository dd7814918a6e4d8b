// Key scripts against a small model: the input's bytes choose pieces of a script (printable
// characters, "{{", named keys in a case the input picks, F1-F12, Ctrl+letters and waits), which
// the model turns into the strokes and times they stand for, one stroke per piece, a wait moving
// the time on; the parser must give exactly those. Arbitrary bytes as a script parse to strokes
// in time order or to a one-line error, never to both.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "hosts/headless/key_script.h"
#include "pc/key_codes.h"
#include "pc/keyboard_buffer.h"
#include "pc/timing.h"

namespace {

using host::headless::ScriptedKey;
using pc::char_key;
using pc::extended_key;
using pc::KeyStroke;

struct Named {
  const char* name;
  pc::KeyStroke key;
};

const Named kNamed[] = {
    {"Enter", pc::char_key(13)},    {"Esc", pc::char_key(27)},      {"Tab", pc::char_key(9)},
    {"Backspace", pc::char_key(8)}, {"Space", pc::char_key(' ')},   {"Up", pc::extended_key(72)},
    {"Down", pc::extended_key(80)}, {"Left", pc::extended_key(75)}, {"Right", pc::extended_key(77)},
    {"Home", pc::extended_key(71)}, {"End", pc::extended_key(79)},  {"PgUp", pc::extended_key(73)},
    {"PgDn", pc::extended_key(81)}, {"Ins", pc::extended_key(82)},  {"Del", pc::extended_key(83)},
};

// The name with its letters' case flipped where the bits of mask say.
std::string in_case(std::string_view name, std::uint8_t mask) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (((mask >> (i % 8)) & 1) != 0) {
      const auto c = static_cast<unsigned char>(out[i]);
      out[i] = static_cast<char>(std::isupper(c) != 0 ? std::tolower(c) : std::toupper(c));
    }
  }
  return out;
}

void check_model(const std::uint8_t* data, std::size_t size) {
  std::string script;
  std::vector<host::headless::ScriptedKey> want;
  std::int64_t at = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint8_t kind = data[i];
    const std::uint8_t arg = data[i + 1];
    switch (kind % 6) {
      case 0:
      case 1: {
        // A printable ASCII character other than the braces.
        auto c = static_cast<char>(0x20 + arg % 0x5F);
        if (c == '{' || c == '}') {
          c = 'x';
        }
        script += c;
        want.push_back({at, pc::char_key(static_cast<std::uint8_t>(c))});
        break;
      }
      case 2:
        script += "{{";
        want.push_back({at, pc::char_key('{')});
        break;
      case 3: {
        const Named& named = kNamed[arg % std::size(kNamed)];
        script += "{" + in_case(named.name, kind) + "}";
        want.push_back({at, named.key});
        break;
      }
      case 4: {
        if (arg % 2 == 0) {
          const int number = arg / 2 % 12 + 1;
          script += (kind & 8 ? "{f" : "{F") + std::to_string(number) + "}";
          want.push_back(
              {at, pc::extended_key(pc::function_key_scan(number, pc::FunctionKeySet::plain))});
        } else {
          const char letter = static_cast<char>('a' + arg / 2 % 26);
          script += std::string(kind & 8 ? "{ctrl+" : "{Ctrl+") +
                    (kind & 16 ? static_cast<char>(letter - 'a' + 'A') : letter) + "}";
          want.push_back({at, pc::char_key(static_cast<std::uint8_t>(letter - 'a' + 1))});
        }
        break;
      }
      default: {
        // A wait of a tenth of a second times arg.
        const double seconds = arg / 10.0;
        script += (kind & 8 ? "{WAIT " : "{wait ") + std::to_string(arg / 10) + "." +
                  std::to_string(arg % 10) + "}";
        at += pc::seconds_to_cycles(seconds);
        break;
      }
    }
  }
  const host::headless::KeyScript got = host::headless::parse_key_script(script);
  FUZZ_CHECK(got.error.empty());
  FUZZ_CHECK(got.keys == want);
}

void check_raw(const std::uint8_t* data, std::size_t size) {
  const host::headless::KeyScript got =
      host::headless::parse_key_script({reinterpret_cast<const char*>(data), size});
  FUZZ_CHECK(got.error.find('\n') == std::string::npos);
  if (!got.error.empty()) {
    return;
  }
  FUZZ_CHECK(got.keys.size() <= size);
  for (std::size_t i = 1; i < got.keys.size(); ++i) {
    FUZZ_CHECK(got.keys[i - 1].at_cycles <= got.keys[i].at_cycles);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_model(data, size);
  check_raw(data, size);
  return 0;
}
