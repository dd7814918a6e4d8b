// The page's keyboard events against a small model of what a PC keyboard gives for them: the
// input picks KeyboardEvent.key (names, characters, or raw bytes), .code and the modifiers. Alt+
// Enter is always the full-screen switch and Ctrl+F5 the screenshot; Meta leaves every other key
// to the browser, as does a modifier pressed alone; an unmodified (or shifted) printable ASCII
// character types itself, Ctrl with a letter key its control code (but for the browser's own
// Ctrl+L, N, Q, R, T, W), the cursor block its scan code; and whatever the page passes on is a
// stroke the PC's keyboard makes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/pc_key_model.h"
#include "hosts/web/web_keys.h"
#include "pc/keyboard_buffer.h"

namespace {

using host::web::WebKey;
using host::web::WebKeyAction;
using host::web::WebKeyEvent;
namespace mod = host::web::web_modifier;

constexpr const char* kKeys[] = {"Enter",        "Escape", "ArrowUp",      "F5",   "Shift",
                                 "Control",      "Alt",    "Meta",         "Dead", "\xc3\xa4",
                                 "\xe2\x82\xac", "Tab",    "Unidentified", ""};
constexpr const char* kCodes[] = {
    "Enter", "NumpadEnter", "Escape", "ArrowUp", "ArrowLeft", "Home",      "Numpad8", "F5",
    "F4",    "F12",         "F13",    "Tab",     "ShiftLeft", "Backquote", "Digit1",  "KeyA",
    "KeyL",  "KeyW",        "KeyZ",   "Space",   "Slash",     ""};

bool is_stroke(const host::web::WebKey& got, const pc::KeyStroke& want) {
  return got.action == host::web::WebKeyAction::stroke && got.stroke == want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const unsigned modifiers = data[0] & 31;
  const std::string_view code = kCodes[data[1] % std::size(kCodes)];
  std::string key;
  if (data[2] < 96) {
    key = std::string(1, static_cast<char>(0x20 + data[2] % 0x5F));  // a printable character
  } else if (data[2] < 192) {
    key = kKeys[data[2] % std::size(kKeys)];
  } else {
    key.assign(reinterpret_cast<const char*>(data + 3), size - 3);  // any bytes at all
  }
  const host::web::WebKey got = host::web::web_key({key, code, modifiers});

  const bool shift = (modifiers & mod::kShift) != 0;
  const bool graph = (modifiers & mod::kAltGraph) != 0;
  const bool ctrl = (modifiers & mod::kCtrl) != 0 && !graph;
  const bool alt = (modifiers & mod::kAlt) != 0 && !graph;
  const bool meta = (modifiers & mod::kMeta) != 0;
  if (got.action == host::web::WebKeyAction::stroke) {
    FUZZ_CHECK(got.stroke.code != 0 || pc_extended_scan(got.stroke.scan));
  }
  if (alt && (code == "Enter" || code == "NumpadEnter")) {
    FUZZ_CHECK(got.action == host::web::WebKeyAction::toggle_full_screen);
    return 0;
  }
  FUZZ_CHECK(got.action != host::web::WebKeyAction::toggle_full_screen);
  if (ctrl && code == "F5") {
    FUZZ_CHECK(got.action == host::web::WebKeyAction::screenshot);
    return 0;
  }
  FUZZ_CHECK(got.action != host::web::WebKeyAction::screenshot);
  if (meta || (host::web::is_web_modifier_key(key) && code == "ShiftLeft")) {
    FUZZ_CHECK(got.action == host::web::WebKeyAction::none);
    return 0;
  }
  const bool plain = !ctrl && !alt && !graph;
  const bool character_code = code == "Backquote" || code == "Digit1" || code == "Space" ||
                              code == "Slash" || code == "" || (code.starts_with("Key") && !ctrl);
  if (plain && key.size() == 1 && key[0] >= 0x20 && key[0] < 0x7F && character_code) {
    FUZZ_CHECK(is_stroke(got, pc::char_key(static_cast<std::uint8_t>(key[0]))));
  }
  if (ctrl && !alt && code.starts_with("Key") && key.size() != 1) {
    const char letter = static_cast<char>(code[3] - 'A' + 'a');
    if (std::string_view("lnqrtw").find(letter) == std::string_view::npos) {
      FUZZ_CHECK(is_stroke(got, pc::char_key(static_cast<std::uint8_t>(letter - 'a' + 1))));
    } else {
      FUZZ_CHECK(got.action == host::web::WebKeyAction::none);
    }
  }
  if (plain && code == "ArrowUp") {
    FUZZ_CHECK(is_stroke(got, pc::extended_key(72)));
  }
  if (plain && code == "Escape") {
    FUZZ_CHECK(is_stroke(got, pc::char_key(27)));
  }
  if (code == "Tab" && !ctrl && !alt) {
    FUZZ_CHECK(is_stroke(got, shift ? pc::extended_key(15) : pc::char_key(9)));
  }
  return 0;
}
