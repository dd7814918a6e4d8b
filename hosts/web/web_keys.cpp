#include "hosts/web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace host::web {
namespace {

using namespace web_modifier;

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 10> kCursorKeys = {{
    {"Home", pc::scan::kHome},
    {"ArrowUp", pc::scan::kUp},
    {"PageUp", pc::scan::kPageUp},
    {"ArrowLeft", pc::scan::kLeft},
    {"ArrowRight", pc::scan::kRight},
    {"End", pc::scan::kEnd},
    {"ArrowDown", pc::scan::kDown},
    {"PageDown", pc::scan::kPageDown},
    {"Insert", pc::scan::kInsert},
    {"Delete", pc::scan::kDelete},
}};

std::optional<std::uint8_t> cursor_scan_code(std::string_view name) {
  for (const auto& [key_name, scan_code] : kCursorKeys) {
    if (name == key_name) {
      return scan_code;
    }
  }
  return std::nullopt;
}

// The cursor block by its place; the numeric keypad by what it gives, which is a cursor key
// name with Num Lock off and a digit (typed as text) with it on.
std::optional<std::uint8_t> cursor_key(const WebKeyEvent& event) {
  if (event.code.starts_with("Numpad")) {
    return cursor_scan_code(event.key);
  }
  return cursor_scan_code(event.code);
}

// F1-F12 in the set of the modifiers held: Alt wins over Ctrl over Shift, as on the PC.
std::optional<std::uint8_t> function_key(const WebKeyEvent& event) {
  const std::string_view code = event.code;
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') {
    return std::nullopt;
  }
  int number = 0;
  for (const char c : code.substr(1)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 12) {
    return std::nullopt;
  }
  pc::FunctionKeySet set = pc::FunctionKeySet::plain;
  if ((event.modifiers & kAlt) != 0) {
    set = pc::FunctionKeySet::alt;
  } else if ((event.modifiers & kCtrl) != 0) {
    set = pc::FunctionKeySet::ctrl;
  } else if ((event.modifiers & kShift) != 0) {
    set = pc::FunctionKeySet::shift;
  }
  return pc::function_key_scan(number, set);
}

// The letter a-z of a key, from the character it gives or else from its place ("KeyW").
std::optional<char> letter_of(const WebKeyEvent& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if (c >= 'a' && c <= 'z') {
      return c;
    }
    if (c >= 'A' && c <= 'Z') {
      return static_cast<char>(c - 'A' + 'a');
    }
  }
  if (event.code.size() == 4 && event.code.starts_with("Key")) {
    const char c = event.code[3];
    if (c >= 'A' && c <= 'Z') {
      return static_cast<char>(c - 'A' + 'a');
    }
  }
  return std::nullopt;
}

// Combinations that the browser needs for itself: closing, opening and switching tabs and
// windows, reloading, the address bar, history back and forward, and everything with the
// system key (Cmd, Windows).
bool is_browser_shortcut(const WebKeyEvent& event) {
  const unsigned m = event.modifiers;
  if ((m & kMeta) != 0) {
    return true;
  }
  const bool ctrl = (m & kCtrl) != 0 && (m & kAltGraph) == 0;
  const bool alt = (m & kAlt) != 0 && (m & kAltGraph) == 0;
  if (ctrl) {
    if (const auto letter = letter_of(event)) {
      constexpr std::string_view kBrowserLetters = "lnqrtw";
      return kBrowserLetters.find(*letter) != std::string_view::npos;
    }
    return event.code == "Tab" || event.code == "PageUp" || event.code == "PageDown";
  }
  if (alt) {
    return event.code == "ArrowLeft" || event.code == "ArrowRight" || event.code == "Home" ||
           event.code == "F4";
  }
  return false;
}

// The one character of a key name such as "a", "Ä" or "€"; nothing for names ("Shift", "Dead").
std::optional<char32_t> single_character(std::string_view key) {
  if (key.empty()) {
    return std::nullopt;
  }
  std::size_t i = 0;
  const char32_t code_point = pc::decode_utf8(key, i);
  if (i != key.size()) {
    return std::nullopt;
  }
  return code_point;
}

WebKey stroke(pc::KeyStroke key) { return {WebKeyAction::stroke, key}; }

}  // namespace

WebKey web_key(const WebKeyEvent& event) {
  const unsigned m = event.modifiers;
  const bool ctrl = (m & kCtrl) != 0 && (m & kAltGraph) == 0;
  const bool alt = (m & kAlt) != 0 && (m & kAltGraph) == 0;
  if ((event.code == "Enter" || event.code == "NumpadEnter") && alt) {
    return {WebKeyAction::toggle_full_screen, {}};
  }
  if (event.code == "F5" && ctrl) {
    return {WebKeyAction::screenshot, {}};
  }
  if (event.code == "F8" && ctrl) {
    return {WebKeyAction::toggle_mute, {}};
  }
  if (event.code == "Pause") {
    return {WebKeyAction::toggle_pause, {}};
  }
  if (event.code == "F7" && ctrl) {
    return {WebKeyAction::record, {}};
  }
  if (is_browser_shortcut(event)) {
    return {};
  }
  if (event.code == "Escape") {
    return stroke(pc::char_key(pc::code::kEsc));
  }
  if (event.code == "Enter" || event.code == "NumpadEnter") {
    return stroke(pc::char_key(pc::code::kEnter));
  }
  if (event.code == "Backspace") {
    return stroke(pc::char_key(pc::code::kBackspace));
  }
  if (event.code == "Tab") {
    return stroke((m & kShift) != 0 ? pc::extended_key(15) : pc::char_key(pc::code::kTab));
  }
  if (const auto scan_code = cursor_key(event)) {
    return stroke(pc::extended_key(*scan_code));
  }
  if (const auto scan_code = function_key(event)) {
    return stroke(pc::extended_key(*scan_code));
  }
  if (ctrl && !alt) {
    if (const auto letter = letter_of(event)) {
      return stroke(pc::char_key(static_cast<std::uint8_t>(*letter - 'a' + 1)));
    }
    return {};
  }
  if (alt) {
    return {};  // Alt with a character opens the browser's menus; no program reads it
  }
  if (const auto character = single_character(event.key)) {
    const int byte = pc::cp437_byte(*character);
    if (byte > 0) {
      return stroke(pc::char_key(static_cast<std::uint8_t>(byte)));
    }
  }
  return {};
}

bool is_web_modifier_key(std::string_view key) {
  constexpr std::array<std::string_view, 12> kModifiers = {
      "Shift", "Control", "Alt",      "AltGraph", "Meta",       "OS",
      "Super", "Hyper",   "CapsLock", "NumLock",  "ScrollLock", "Fn"};
  for (const std::string_view name : kModifiers) {
    if (key == name) {
      return true;
    }
  }
  return false;
}

}  // namespace host::web
