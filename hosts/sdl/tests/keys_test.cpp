// The window host's keyboard: key-down events and typed text to PC key strokes.
#include "hosts/sdl/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace host::sdl {
namespace {

// One key-down with its modifier bits and the stroke it must give; an empty optional would stand
// for no stroke.
struct KeyCase {
  SDL_Keycode key;
  std::uint16_t modifiers;
  std::optional<pc::KeyStroke> expected;
};

// Function keys count up from a base that depends on the modifier: F1 to F10 start at 59 plain, 84
// with Shift, 94 with Ctrl and 104 with Alt, so Ctrl+F2 is 94 + 1 = 95 and Alt+F3 is 104 + 2 =
// 106. F11 and F12 lie outside these runs and need cases of their own. Ctrl with a letter gives
// its place in the alphabet, 1 for A and 26 for Z, whatever Caps Lock says.
TEST(SdlKeys, KeysWithoutCharactersGiveTheirCodes) {
  const KeyCase cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, pc::char_key(27)},
      {SDLK_RETURN, KMOD_NONE, pc::char_key(13)},
      {SDLK_KP_ENTER, KMOD_NUM, pc::char_key(13)},
      {SDLK_BACKSPACE, KMOD_NONE, pc::char_key(8)},
      {SDLK_TAB, KMOD_NONE, pc::char_key(9)},
      {SDLK_TAB, KMOD_LSHIFT, pc::extended_key(15)},
      {SDLK_HOME, KMOD_NONE, pc::extended_key(71)},
      {SDLK_UP, KMOD_NONE, pc::extended_key(72)},
      {SDLK_PAGEUP, KMOD_NONE, pc::extended_key(73)},
      {SDLK_LEFT, KMOD_NONE, pc::extended_key(75)},
      {SDLK_RIGHT, KMOD_NONE, pc::extended_key(77)},
      {SDLK_END, KMOD_NONE, pc::extended_key(79)},
      {SDLK_DOWN, KMOD_NONE, pc::extended_key(80)},
      {SDLK_PAGEDOWN, KMOD_NONE, pc::extended_key(81)},
      {SDLK_INSERT, KMOD_NONE, pc::extended_key(82)},
      {SDLK_DELETE, KMOD_NONE, pc::extended_key(83)},
      // the cursor block gives the same with Num Lock on
      {SDLK_UP, KMOD_NUM, pc::extended_key(72)},
      {SDLK_F1, KMOD_NONE, pc::extended_key(59)},
      {SDLK_F10, KMOD_NONE, pc::extended_key(68)},
      {SDLK_F11, KMOD_NONE, pc::extended_key(133)},
      {SDLK_F12, KMOD_NONE, pc::extended_key(134)},
      {SDLK_F1, KMOD_RSHIFT, pc::extended_key(84)},
      {SDLK_F2, KMOD_LCTRL, pc::extended_key(95)},
      {SDLK_F3, KMOD_LALT, pc::extended_key(106)},
      {SDLK_F12, KMOD_LALT, pc::extended_key(140)},
      {SDLK_a, KMOD_LCTRL, pc::char_key(1)},
      {SDLK_z, KMOD_RCTRL | KMOD_CAPS, pc::char_key(26)},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(key_stroke_for(c.key, c.modifiers), c.expected)
        << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
  }
}

// The codes are those of the cursor block in the test above, so a program cannot tell keypad 7
// from Home while Num Lock is off.
TEST(SdlKeys, KeypadGivesCursorKeysWithoutNumLockAndTextWithIt) {
  const std::pair<SDL_Keycode, std::uint8_t> keypad[] = {
      {SDLK_KP_7, 71}, {SDLK_KP_8, 72}, {SDLK_KP_9, 73}, {SDLK_KP_4, 75}, {SDLK_KP_6, 77},
      {SDLK_KP_1, 79}, {SDLK_KP_2, 80}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
  };
  for (const auto& [key, scan_code] : keypad) {
    EXPECT_EQ(key_stroke_for(key, KMOD_NONE), pc::extended_key(scan_code)) << SDL_GetKeyName(key);
    // With Num Lock on, the character comes as typed text; a stroke from the key-down as well
    // would enter it twice.
    EXPECT_EQ(key_stroke_for(key, KMOD_NUM), std::nullopt) << SDL_GetKeyName(key);
  }
}

TEST(SdlKeys, CharacterKeysAndModifiersAloneGiveNoStrokeOnKeyDown) {
  // Characters arrive as text input in the host's layout; modifiers alone give nothing at all.
  const SDL_Keycode keys[] = {SDLK_a,        SDLK_SPACE,        SDLK_1,          SDLK_LSHIFT,
                              SDLK_RSHIFT,   SDLK_LCTRL,        SDLK_RALT,       SDLK_LGUI,
                              SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE};
  for (const SDL_Keycode key : keys) {
    EXPECT_EQ(key_stroke_for(key, KMOD_NONE), std::nullopt) << SDL_GetKeyName(key);
    // Shift must not turn a character key into a stroke either, since the capital comes as text.
    // Ctrl does: Ctrl+A gives code 1 in the first test.
    EXPECT_EQ(key_stroke_for(key, KMOD_SHIFT), std::nullopt) << SDL_GetKeyName(key);
  }
  // A missing stroke does not mark a modifier, as SDLK_a gives none either, so this question has a
  // function of its own.
  EXPECT_TRUE(is_modifier_key(SDLK_LSHIFT));
  EXPECT_TRUE(is_modifier_key(SDLK_CAPSLOCK));
  EXPECT_FALSE(is_modifier_key(SDLK_a));
  EXPECT_FALSE(is_modifier_key(SDLK_ESCAPE));
}

// A host key needs its own modifier, from either side of the keyboard, and further ones such as
// Num Lock or Shift do not spoil it. Pause needs no modifier and still counts with Alt held.
TEST(SdlKeys, HostKeysAreAltEnterCtrlF5ToF10AndPause) {
  EXPECT_EQ(host_key_for(SDLK_RETURN, KMOD_LALT), host::HostKey::toggle_full_screen);
  EXPECT_EQ(host_key_for(SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM), host::HostKey::toggle_full_screen);
  EXPECT_EQ(host_key_for(SDLK_F5, KMOD_LCTRL), host::HostKey::screenshot);
  EXPECT_EQ(host_key_for(SDLK_F5, KMOD_RCTRL | KMOD_SHIFT), host::HostKey::screenshot);
  EXPECT_EQ(host_key_for(SDLK_RETURN, KMOD_NONE), host::HostKey::none);
  EXPECT_EQ(host_key_for(SDLK_F5, KMOD_NONE), host::HostKey::none);
  // The modifier has to be the right one: Alt does not stand in for Ctrl.
  EXPECT_EQ(host_key_for(SDLK_F5, KMOD_LALT), host::HostKey::none);
  EXPECT_EQ(host_key_for(SDLK_F6, KMOD_LCTRL), host::HostKey::record_sound);
  EXPECT_EQ(host_key_for(SDLK_F7, KMOD_RCTRL), host::HostKey::record_video);
  EXPECT_EQ(host_key_for(SDLK_F8, KMOD_LCTRL), host::HostKey::mute);
  EXPECT_EQ(host_key_for(SDLK_F9, KMOD_LCTRL), host::HostKey::quit);
  EXPECT_EQ(host_key_for(SDLK_PAUSE, KMOD_NONE), host::HostKey::pause);
  EXPECT_EQ(host_key_for(SDLK_PAUSE, KMOD_LALT), host::HostKey::pause);
  // F4 and F11 are the neighbours of the range F5 to F10 and must stay free with Ctrl.
  EXPECT_EQ(host_key_for(SDLK_F4, KMOD_LCTRL), host::HostKey::none);
  EXPECT_EQ(host_key_for(SDLK_F10, KMOD_LCTRL), host::HostKey::cycle_scale_mode);
  EXPECT_EQ(host_key_for(SDLK_F11, KMOD_LCTRL), host::HostKey::none);
  // What the host does not claim must still give a stroke: plain F5 is 59 + 4 = 63, and Alt+F6 is
  // 104 + 5 = 109.
  EXPECT_EQ(key_stroke_for(SDLK_F5, KMOD_NONE), pc::extended_key(63));
  EXPECT_EQ(key_stroke_for(SDLK_F6, KMOD_LALT),
            pc::extended_key(109));  // Alt+F6 reaches the program
}

TEST(SdlKeys, TypedTextBecomesCodePage437) {
  // Collects the character codes of the strokes and checks on the way that each has scan code 0,
  // so every call below tests that too.
  const auto codes = [](std::string_view utf8) {
    std::vector<int> out;
    for (const pc::KeyStroke key : text_strokes(utf8)) {
      EXPECT_EQ(key.scan, 0);
      out.push_back(key.code);
    }
    return out;
  };
  EXPECT_EQ(codes("a"), std::vector<int>{'a'});
  EXPECT_EQ(codes("A"), std::vector<int>{'A'});
  EXPECT_EQ(codes(" "), std::vector<int>{' '});
  // Two bytes of UTF-8 must become one stroke, not two: the text is decoded before the code page
  // is looked up.
  EXPECT_EQ(codes("ä"), std::vector<int>{0x84});
  EXPECT_EQ(codes("Ößü°"), (std::vector<int>{0x99, 0xE1, 0x81, 0xF8}));
  // a character the code page lacks is dropped, its neighbours are kept
  EXPECT_EQ(codes("1€2"), (std::vector<int>{'1', '2'}));
  // Empty text is valid input and gives no strokes.
  EXPECT_TRUE(codes("").empty());
}

}  // namespace
}  // namespace host::sdl
