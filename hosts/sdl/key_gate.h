// Which key-down events of the window are presses for the program. A key whose press made a host
// key (Alt+Enter, Ctrl+F7, ...) is the host's until it is released: its repeats are not passed on,
// also when the modifier was let go first, and neither is the same key reported as pressed again
// before its release. That happens around a change of the focus (the full-screen switch makes
// one): SDL reports every key held at that moment as a fresh press, while the window has no focus
// or together with the focus event, and before the modifiers held with it. Such keys were pressed
// before the window had the focus, so they are no presses for the program either, until they are
// released.
#pragma once

#include <SDL_events.h>

#include <set>

namespace host::sdl {

class KeyGate {
 public:
  // Every event, in the order they come, before it is handled.
  void note(const SDL_Event& event);
  // Whether a key-down event (already noted) is a press or repeat for the program.
  bool passes(const SDL_KeyboardEvent& key) const;
  // The key-down event made a host key.
  void take_for_host(const SDL_KeyboardEvent& key) { held_by_host_.insert(key.keysym.scancode); }

 private:
  std::set<SDL_Scancode> held_by_host_;
  // Right after the focus came back, up to the first event that is no fresh key-down; SDL reports
  // the held keys in the same moment as the focus (its timestamp), a real press comes later.
  bool focus_just_came_ = false;
  Uint32 focus_came_at_ = 0;
  bool focused_ = true;  // no focus lost since the window had it
};

}  // namespace host::sdl
