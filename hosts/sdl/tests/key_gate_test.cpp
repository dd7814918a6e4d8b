// The keys of host keys stay the host's until released, and keys SDL reports as pressed when the
// focus comes back (after the full-screen switch) are no presses: event sequences as SDL gives
// them in an Alt+Enter storm.
#include "hosts/sdl/key_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::sdl {
namespace {

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = code;
  event.key.repeat = repeat ? 1 : 0;
  event.key.windowID = 1;
  return event;
}
SDL_Event down(SDL_Scancode code, bool repeat = false) { return key(SDL_KEYDOWN, code, repeat); }
SDL_Event up(SDL_Scancode code) { return key(SDL_KEYUP, code); }
SDL_Event focus(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

// Feeds the events; a key-down of Return with Alt just before it is the host's Alt+Enter. Gives
// for each key-down of Return whether it reached the program.
std::vector<bool> returns_passed(const std::vector<SDL_Event>& events) {
  KeyGate gate;
  std::vector<bool> passed;
  bool alt = false;
  for (const SDL_Event& event : events) {
    gate.note(event);
    if (event.key.keysym.scancode == SDL_SCANCODE_LALT && event.type != SDL_WINDOWEVENT) {
      alt = event.type == SDL_KEYDOWN;
    }
    if (event.type != SDL_KEYDOWN || event.key.keysym.scancode != SDL_SCANCODE_RETURN) {
      continue;
    }
    if (alt) {
      gate.take_for_host(event.key);
      passed.push_back(false);
    } else {
      passed.push_back(gate.passes(event.key));
    }
  }
  return passed;
}

TEST(KeyGate, AHostKeysKeyAndItsRepeatsAreTheHostsUntilReleased) {
  // Alt+Enter, Alt let go first, Enter repeating; released; then a press of its own.
  EXPECT_EQ(
      returns_passed({down(SDL_SCANCODE_LALT), down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_LALT),
                      down(SDL_SCANCODE_RETURN, true), down(SDL_SCANCODE_RETURN, true),
                      up(SDL_SCANCODE_RETURN), down(SDL_SCANCODE_RETURN)}),
      (std::vector<bool>{false, false, false, true}));
}

TEST(KeyGate, KeysReportedAsTheFocusComesBackAreNoPresses) {
  // The switch takes the focus away (SDL releases every key) and gives it back (SDL presses the
  // keys still held, Enter before Alt); then the real release, and a press of its own.
  EXPECT_EQ(
      returns_passed({down(SDL_SCANCODE_LALT), down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_RETURN),
                      up(SDL_SCANCODE_LALT), focus(SDL_WINDOWEVENT_FOCUS_LOST),
                      focus(SDL_WINDOWEVENT_FOCUS_GAINED), down(SDL_SCANCODE_RETURN),
                      down(SDL_SCANCODE_LALT), up(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_LALT),
                      down(SDL_SCANCODE_RETURN)}),
      (std::vector<bool>{false, false, true}));
}

TEST(KeyGate, KeysReportedWhileTheWindowHasNoFocusAreNoPresses) {
  // The focus goes (SDL releases every key); the keys still held are reported pressed again for
  // no window; the focus comes back with other events first.
  SDL_Event unfocused = down(SDL_SCANCODE_RETURN);
  unfocused.key.windowID = 0;
  SDL_Event exposed = focus(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(
      returns_passed({down(SDL_SCANCODE_LALT), down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_RETURN),
                      up(SDL_SCANCODE_LALT), focus(SDL_WINDOWEVENT_FOCUS_LOST), unfocused,
                      focus(SDL_WINDOWEVENT_FOCUS_GAINED), exposed, down(SDL_SCANCODE_RETURN, true),
                      up(SDL_SCANCODE_RETURN), down(SDL_SCANCODE_RETURN)}),
      (std::vector<bool>{false, false, false, true}));
}

TEST(KeyGate, APressAfterTheFocusCameIsAPress) {
  // Something else happened first, or the press came a moment later.
  SDL_Event moved{};
  moved.type = SDL_MOUSEMOTION;
  EXPECT_EQ(returns_passed({focus(SDL_WINDOWEVENT_FOCUS_GAINED), moved, down(SDL_SCANCODE_RETURN),
                            down(SDL_SCANCODE_RETURN, true)}),
            (std::vector<bool>{true, true}));
  SDL_Event later = down(SDL_SCANCODE_RETURN);
  later.key.timestamp = 300;
  EXPECT_EQ(returns_passed({focus(SDL_WINDOWEVENT_FOCUS_GAINED), later}), std::vector<bool>{true});
}

}  // namespace
}  // namespace host::sdl
