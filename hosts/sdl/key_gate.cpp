/*
 * Follows the focus and the held keys through the event stream, keeping a set of scan codes that
 * passes() refuses until their key-up; note() must see an event before passes() is asked about it.
 */
#include "hosts/sdl/key_gate.h"

namespace host::sdl {

void KeyGate::note(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_ = true;
        focus_just_came_ = true;
        focus_came_at_ = event.window.timestamp;
        return;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focused_ = false;
      }
      break;
    case SDL_KEYDOWN:
      if (!focused_ ||
          (focus_just_came_ && event.key.repeat == 0 && event.key.timestamp == focus_came_at_)) {
        held_by_host_.insert(event.key.keysym.scancode);  // held from before the focus came
        // Returning here leaves focus_just_came_ set, so further held keys with the same timestamp
        // are caught too.
        return;
      }
      break;
    case SDL_KEYUP:
      held_by_host_.erase(event.key.keysym.scancode);
      break;
    default:
      break;
  }
  focus_just_came_ = false;
}

bool KeyGate::passes(const SDL_KeyboardEvent& key) const {
  return !held_by_host_.contains(key.keysym.scancode);
}

}  // namespace host::sdl
