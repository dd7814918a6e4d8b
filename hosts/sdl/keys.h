// The PC keyboard as the window's keyboard gives it: key-down events of keys without a character
// become character codes or code 0 plus a scan code, typed text becomes code page 437 bytes, and a
// few combinations are kept by the host for itself.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/common/host_keys.h"
#include "pc/keyboard_buffer.h"

namespace host::sdl {

// The host key of a key-down event (hosts/common/host_keys.h); the program never sees them.
host::HostKey host_key_for(SDL_Keycode key, std::uint16_t modifiers);

// The stroke a key-down event gives, or nothing when the key is a modifier alone, is unknown to the
// PC, or types a character (those come as text input, in the host's layout).
std::optional<pc::KeyStroke> key_stroke_for(SDL_Keycode key, std::uint16_t modifiers);

// Shift, Ctrl, Alt, the lock keys and the like: keys that give no stroke when pressed alone.
bool is_modifier_key(SDL_Keycode key);

// The strokes of a piece of typed text: one per character that code page 437 has; others are
// dropped.
std::vector<pc::KeyStroke> text_strokes(std::string_view utf8);

}  // namespace host::sdl
