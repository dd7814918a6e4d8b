// The window loop's wait for its next round: until the window system has events, another thread
// wakes it (a stop signal) or the time is up, after which the events are in SDL's queue. On X11
// it polls SDL's connection itself and lets SDL read it only when the server has sent something:
// SDL's own wait reads the empty socket some ten times on every wake, where a frame needs none.
// SDL also keeps some of what it read for later (a loss of the focus comes out 200 ms after the
// server told it, unless the focus is back by then), so after the server has sent something SDL
// looks once more a little later, as its own wait would while a program animates.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

struct _XDisplay;

namespace host::sdl {

class EventWait {
 public:
  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Waits up to timeout_ms (-1 without end, 0 not at all) for events, then lets SDL read them;
  // false when SDL's queue was empty and SDL was not let read (no event can be there but one
  // another thread pushed meanwhile).
  bool wait(int timeout_ms);
  // From any thread: the wait under way, or the next, ends at once.
  void wake();

 private:
  using Clock = std::chrono::steady_clock;
  // Longer than SDL holds a loss of the focus back.
  static constexpr std::chrono::milliseconds kFollowUp{250};

  _XDisplay* display_ = nullptr;                // SDL's connection, on X11 (else SDL's own wait)
  std::optional<Clock::time_point> follow_up_;  // when SDL is to look again
  // The last wait found nothing on the connection and left it alone, when the next request was
  // quiet_request_.
  bool quiet_ = false;
  unsigned long quiet_request_ = 0;
  int wake_fd_ = -1;
  Uint32 wake_event_ = 0;
};

}  // namespace host::sdl
