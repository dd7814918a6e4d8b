// The PC keyboard as the page's keyboard events give it: a keydown event becomes a character code
// (typed characters in code page 437) or code 0 plus a scan code, a host key of the page, or
// nothing, in which case the page leaves the event to the browser. Pure: no browser in here, so
// the table is tested natively.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/keyboard_buffer.h"

namespace host::web {

// Modifier bits of a keyboard event, as the page packs them.
namespace web_modifier {
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kCtrl = 2;
inline constexpr unsigned kAlt = 4;
inline constexpr unsigned kMeta = 8;
inline constexpr unsigned kAltGraph = 16;  // the key that types a layout's third characters
}  // namespace web_modifier

// KeyboardEvent.key (the typed character or the key's name), .code (the key's place on the
// keyboard, whatever the layout) and the modifiers held.
struct WebKeyEvent {
  std::string_view key;
  std::string_view code;
  unsigned modifiers = 0;
};

enum class WebKeyAction : std::uint8_t {
  none,                // not for the program: the browser keeps it (Ctrl+W, Alt+Left, a media key)
  stroke,              // a key stroke for the program
  toggle_full_screen,  // Alt+Enter
  screenshot,          // Ctrl+F5
  toggle_mute,         // Ctrl+F8
  toggle_pause,        // Pause, Alt+Pause
  record,              // Ctrl+F7: starts or stops a video recording of the page's picture and sound
};

struct WebKey {
  WebKeyAction action = WebKeyAction::none;
  pc::KeyStroke stroke;  // meaningful for WebKeyAction::stroke
};

WebKey web_key(const WebKeyEvent& event);

// Shift, Ctrl, Alt, the lock keys and the like: keys that give no stroke when pressed alone.
bool is_web_modifier_key(std::string_view key);

}  // namespace host::web
