/*
 * Turns SDL key codes and typed text into strokes for the program, or into keys the host keeps.
 * The functions share no state, but their order matters: the window loop asks host_key_for first,
 * because key_stroke_for knows nothing of host keys and would give a stroke for Ctrl+F5 or
 * Alt+Enter as well. Keys that type characters get nothing from key_stroke_for and come through
 * text_strokes instead, so a character is not entered twice.
 */
#include "hosts/sdl/keys.h"

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace host::sdl {
namespace {

// Keys without a character, by the scan code the PC reports for them. The separate cursor block
// and the numeric keypad (with Num Lock off) give the same strokes.
std::optional<std::uint8_t> cursor_scan_code(SDL_Keycode key, bool num_lock) {
  // The separate cursor block is looked up before Num Lock is considered, since it works the same
  // in either state.
  switch (key) {
    case SDLK_HOME:
      return pc::scan::kHome;
    case SDLK_UP:
      return pc::scan::kUp;
    case SDLK_PAGEUP:
      return pc::scan::kPageUp;
    case SDLK_LEFT:
      return pc::scan::kLeft;
    case SDLK_RIGHT:
      return pc::scan::kRight;
    case SDLK_END:
      return pc::scan::kEnd;
    case SDLK_DOWN:
      return pc::scan::kDown;
    case SDLK_PAGEDOWN:
      return pc::scan::kPageDown;
    case SDLK_INSERT:
      return pc::scan::kInsert;
    case SDLK_DELETE:
      return pc::scan::kDelete;
    default:
      break;
  }
  if (num_lock) {
    return std::nullopt;  // the keypad types digits and the decimal point as text
  }
  switch (key) {
    case SDLK_KP_7:
      return pc::scan::kHome;
    case SDLK_KP_8:
      return pc::scan::kUp;
    case SDLK_KP_9:
      return pc::scan::kPageUp;
    case SDLK_KP_4:
      return pc::scan::kLeft;
    case SDLK_KP_6:
      return pc::scan::kRight;
    case SDLK_KP_1:
      return pc::scan::kEnd;
    case SDLK_KP_2:
      return pc::scan::kDown;
    case SDLK_KP_3:
      return pc::scan::kPageDown;
    case SDLK_KP_0:
      return pc::scan::kInsert;
    case SDLK_KP_PERIOD:
      return pc::scan::kDelete;
    default:
      return std::nullopt;
  }
}

// F1-F10 report 59-68 and F11/F12 133/134; with Shift, Ctrl or Alt held the PC reports the
// shifted sets (F1-F10 from 84, 94, 104; F11/F12 from 135, 137, 139).
std::optional<std::uint8_t> function_scan_code(SDL_Keycode key, std::uint16_t modifiers) {
  int number = 0;
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    // The codes of F1 to F10 are consecutive, so F7 gives 7.
    number = key - SDLK_F1 + 1;
  } else if (key == SDLK_F11 || key == SDLK_F12) {
    number = key == SDLK_F11 ? 11 : 12;
  } else {
    return std::nullopt;
  }
  // Alt wins over Ctrl over Shift, as on the PC.
  pc::FunctionKeySet set = pc::FunctionKeySet::plain;
  // KMOD_ALT, KMOD_CTRL and KMOD_SHIFT each hold the bits of the left and the right key, so either
  // side is enough.
  if ((modifiers & KMOD_ALT) != 0) {
    set = pc::FunctionKeySet::alt;
  } else if ((modifiers & KMOD_CTRL) != 0) {
    set = pc::FunctionKeySet::ctrl;
  } else if ((modifiers & KMOD_SHIFT) != 0) {
    set = pc::FunctionKeySet::shift;
  }
  return pc::function_key_scan(number, set);
}

}  // namespace

host::HostKey host_key_for(SDL_Keycode key, std::uint16_t modifiers) {
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    return host::HostKey::toggle_full_screen;
  }
  if (key == SDLK_PAUSE) {
    return host::HostKey::pause;
  }
  // Alt+Enter and Pause are settled above without Ctrl; the rest need it. Other modifiers are not
  // looked at, so Ctrl+Shift+F5 takes a screenshot too.
  if ((modifiers & KMOD_CTRL) == 0) {
    return host::HostKey::none;
  }
  switch (key) {
    case SDLK_F5:
      return host::HostKey::screenshot;
    case SDLK_F6:
      return host::HostKey::record_sound;
    case SDLK_F7:
      return host::HostKey::record_video;
    case SDLK_F8:
      return host::HostKey::mute;
    case SDLK_F9:
      return host::HostKey::quit;
    case SDLK_F10:
      return host::HostKey::cycle_scale_mode;
    default:
      return host::HostKey::none;
  }
}

std::optional<pc::KeyStroke> key_stroke_for(SDL_Keycode key, std::uint16_t modifiers) {
  switch (key) {
    case SDLK_ESCAPE:
      return pc::char_key(27);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pc::char_key(13);
    case SDLK_BACKSPACE:
      return pc::char_key(8);
    case SDLK_TAB:
      // Shift+Tab has no character code of its own and is told from Tab by its scan code, 15.
      return (modifiers & KMOD_SHIFT) != 0 ? pc::extended_key(15) : pc::char_key(9);
    default:
      break;
  }
  if (auto code = cursor_scan_code(key, (modifiers & KMOD_NUM) != 0)) {
    return pc::extended_key(*code);
  }
  if (auto code = function_scan_code(key, modifiers)) {
    return pc::extended_key(*code);
  }
  // Ctrl+letter gives the control codes 1-26; the host types no text for it.
  if (key >= SDLK_a && key <= SDLK_z && (modifiers & KMOD_CTRL) != 0 &&
      (modifiers & KMOD_ALT) == 0) {
    // The letters' key codes are their ASCII codes, so Ctrl+C gives 99 - 97 + 1 = 3.
    return pc::char_key(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  return std::nullopt;
}

// While an error message waits for a key, the window loop asks this so that Shift or Alt alone
// does not close the window.
bool is_modifier_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

std::vector<pc::KeyStroke> text_strokes(std::string_view utf8) {
  std::vector<pc::KeyStroke> strokes;
  // The loop has no step of its own: decode_utf8 must move i past what it read, or the loop would
  // not end.
  for (std::size_t i = 0; i < utf8.size();) {
    const int byte = pc::cp437_byte(pc::decode_utf8(utf8, i));
    // An é (U+00E9) is 130 in code page 437 and becomes one stroke. A result of 0 is dropped like
    // a negative one, as code 0 marks keys that carry a scan code instead.
    if (byte > 0) {
      strokes.push_back(pc::char_key(static_cast<std::uint8_t>(byte)));
    }
  }
  return strokes;
}

}  // namespace host::sdl
