/*
 * Checks the translation of keydown events with a table: each row holds an event's key, code and
 * modifiers, and the action and stroke web_key must give for it. One loop runs the table through
 * web_key, and a second test covers modifier keys pressed alone. No state passes from one row to
 * the next, so rows can be added or moved freely.
 */
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace host::web {
namespace {

using namespace web_modifier;

// One row of the table. The strings are owned here because the event passed to web_key only views
// them, so the row must outlive that call.
struct Case {
  std::string key;
  std::string code;
  unsigned modifiers;
  WebKeyAction action;
  // Left empty in rows whose action is not a stroke, where it is not compared.
  pc::KeyStroke stroke;
};

// Names the failing row. The modifiers print as their packed sum, so Ctrl with Alt and AltGr reads
// 2 + 4 + 16 = 22.
std::string describe(const Case& c) {
  return "key '" + c.key + "' code '" + c.code + "' modifiers " + std::to_string(c.modifiers);
}

TEST(WebKeys, EventsGiveThePcsStrokes) {
  constexpr WebKeyAction kStroke = WebKeyAction::stroke;
  // Several rows pin the order of the checks in web_key. AltGr cancels the Ctrl and Alt bits that
  // come with it, so '@' is typed text and no shortcut. Ctrl+F5 and Ctrl+F7 are taken before the
  // browser's shortcuts and the function keys. Ctrl+'ф' has no Latin letter in its key, so the 'A'
  // of "KeyA" counts: 'a' - 'a' + 1 = 1. With Alt and Ctrl both held, F3 comes from the Alt set,
  // where F1 is 104, hence 106.
  const Case cases[] = {
      // Typed characters in code page 437, whatever the layout; Shift and AltGr as typed.
      {"a", "KeyA", 0, kStroke, pc::char_key('a')},
      {"Z", "KeyZ", kShift, kStroke, pc::char_key('Z')},
      {"ä", "Quote", 0, kStroke, pc::char_key(0x84)},
      {"ß", "Minus", 0, kStroke, pc::char_key(0xE1)},
      {"@", "KeyQ", kCtrl | kAlt | kAltGraph, kStroke, pc::char_key('@')},
      {" ", "Space", 0, kStroke, pc::char_key(' ')},
      {"8", "Numpad8", 0, kStroke, pc::char_key('8')},  // Num Lock on
      // Control keys and Ctrl+letter.
      {"Escape", "Escape", 0, kStroke, pc::char_key(27)},
      {"Enter", "Enter", 0, kStroke, pc::char_key(13)},
      {"Enter", "NumpadEnter", 0, kStroke, pc::char_key(13)},
      {"Backspace", "Backspace", 0, kStroke, pc::char_key(8)},
      {"Tab", "Tab", 0, kStroke, pc::char_key(9)},
      {"Tab", "Tab", kShift, kStroke, pc::extended_key(15)},
      {"a", "KeyA", kCtrl, kStroke, pc::char_key(1)},
      {"Z", "KeyZ", kCtrl | kShift, kStroke, pc::char_key(26)},
      {"ф", "KeyA", kCtrl, kStroke, pc::char_key(1)},  // a layout without Latin letters: by place
      // Keys without a character: code 0 and the scan code, the cursor block by its place, the
      // keypad by what it gives with Num Lock off.
      {"ArrowUp", "ArrowUp", 0, kStroke, pc::extended_key(72)},
      {"ArrowUp", "ArrowUp", kShift, kStroke, pc::extended_key(72)},
      {"PageDown", "PageDown", 0, kStroke, pc::extended_key(81)},
      {"Home", "Home", 0, kStroke, pc::extended_key(71)},
      {"Delete", "Delete", 0, kStroke, pc::extended_key(83)},
      {"Insert", "Insert", 0, kStroke, pc::extended_key(82)},
      {"ArrowLeft", "Numpad4", 0, kStroke, pc::extended_key(75)},
      {"PageUp", "Numpad9", 0, kStroke, pc::extended_key(73)},
      {"Delete", "NumpadDecimal", 0, kStroke, pc::extended_key(83)},
      // F1-F12 in the set of the modifier held: Alt over Ctrl over Shift.
      {"F1", "F1", 0, kStroke, pc::extended_key(59)},
      {"F10", "F10", 0, kStroke, pc::extended_key(68)},
      {"F11", "F11", 0, kStroke, pc::extended_key(133)},
      {"F12", "F12", 0, kStroke, pc::extended_key(134)},
      {"F1", "F1", kShift, kStroke, pc::extended_key(84)},
      {"F2", "F2", kCtrl, kStroke, pc::extended_key(95)},
      {"F3", "F3", kAlt | kCtrl, kStroke, pc::extended_key(106)},
      {"F12", "F12", kAlt, kStroke, pc::extended_key(140)},
      // The page's own keys.
      {"Enter", "Enter", kAlt, WebKeyAction::toggle_full_screen, {}},
      {"Enter", "NumpadEnter", kAlt | kShift, WebKeyAction::toggle_full_screen, {}},
      {"F5", "F5", kCtrl, WebKeyAction::screenshot, {}},
      {"F8", "F8", kCtrl, WebKeyAction::toggle_mute, {}},
      {"Pause", "Pause", 0, WebKeyAction::toggle_pause, {}},
      {"Pause", "Pause", kAlt, WebKeyAction::toggle_pause, {}},
      {"F8", "F8", 0, kStroke, pc::extended_key(66)},
      {"F7", "F7", kCtrl, WebKeyAction::record, {}},
      // The browser's, and keys the PC has no code for.
      {"w", "KeyW", kCtrl, WebKeyAction::none, {}},
      {"T", "KeyT", kCtrl | kShift, WebKeyAction::none, {}},
      {"Tab", "Tab", kCtrl, WebKeyAction::none, {}},
      {"ArrowLeft", "ArrowLeft", kAlt, WebKeyAction::none, {}},
      {"F4", "F4", kAlt, WebKeyAction::none, {}},
      {"c", "KeyC", kMeta, WebKeyAction::none, {}},
      {"a", "KeyA", kAlt, WebKeyAction::none, {}},
      {"€", "KeyE", kCtrl | kAlt | kAltGraph, WebKeyAction::none, {}},  // not in code page 437
      {"Dead", "BracketRight", 0, WebKeyAction::none, {}},
      {"PrintScreen", "PrintScreen", 0, WebKeyAction::none, {}},
      {"F13", "F13", 0, WebKeyAction::none, {}},
      {"Unidentified", "", 0, WebKeyAction::none, {}},
      {"", "", 0, WebKeyAction::none, {}},
  };
  for (const Case& c : cases) {
    const WebKey result = web_key({c.key, c.code, c.modifiers});
    // Checked for each row, so a key that should stay with the browser fails here if it turns into
    // a stroke.
    EXPECT_EQ(result.action, c.action) << describe(c);
    if (c.action == kStroke) {
      EXPECT_EQ(result.stroke, c.stroke) << describe(c);
    }
  }
}

// The code is empty here, so web_key has just the name to go by; a name longer than one character
// is not typed text and gives no action.
TEST(WebKeys, ModifiersAloneAreKnown) {
  for (const char* key : {"Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"}) {
    EXPECT_TRUE(is_web_modifier_key(key)) << key;
    EXPECT_EQ(web_key({key, "", 0}).action, WebKeyAction::none) << key;
  }
  // A false yes would cost a keystroke: fendrak_key returns before it calls web_key for any key
  // this function accepts.
  EXPECT_FALSE(is_web_modifier_key("a"));
  EXPECT_FALSE(is_web_modifier_key("Enter"));
}

}  // namespace
}  // namespace host::web
