#include "hosts/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#if FENDRAK_X11
#include "hosts/x11/connection.h"
#endif

namespace host::sdl {

EventWait::EventWait(SDL_Window* window) {
#if FENDRAK_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ >= 0) {
      display_ = info.info.x11.display;
    }
  }
#else
  (void)window;
#endif
  if (display_ == nullptr) {
    wake_event_ = SDL_RegisterEvents(1);
  }
}

EventWait::~EventWait() {
  if (wake_fd_ >= 0) {
    close(wake_fd_);
  }
}

bool EventWait::wait(int timeout_ms) {
#if FENDRAK_X11
  if (display_ != nullptr) {
    // Events may be queued already: SDL's, or the connection's, read with other answers. The
    // connection reads the socket only for a request or when SDL looks for events, so after a
    // wait that found nothing, with neither since, it holds nothing the poll below would not see
    // (without a poll the socket is read as before).
    bool came = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
                host::x11::queued_already(display_) > 0;
    const bool untouched = quiet_ && host::x11::next_request(display_) == quiet_request_;
    if (!came && (timeout_ms == 0 || !untouched)) {
      came = host::x11::flush_and_read(display_) > 0;
    }
    quiet_ = false;
    if (!came && timeout_ms != 0) {
      if (follow_up_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*follow_up_ - Clock::now());
        const int follow_up_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        timeout_ms = timeout_ms < 0 ? follow_up_ms : std::min(timeout_ms, follow_up_ms);
      }
      pollfd fds[] = {{host::x11::connection_fd(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      came = poll(fds, 2, timeout_ms) != 0;  // an interrupted poll lets SDL look too
      std::uint64_t count = 0;
      if ((fds[1].revents & POLLIN) != 0 && read(wake_fd_, &count, sizeof count) < 0) {
        count = 0;  // taken by a wait before
      }
    }
    if (came) {
      SDL_PumpEvents();
      follow_up_ = Clock::now() + kFollowUp;
      return true;
    }
    if (follow_up_ && Clock::now() >= *follow_up_) {
      SDL_PumpEvents();
      follow_up_.reset();
      return true;
    }
    quiet_ = true;
    quiet_request_ = host::x11::next_request(display_);
    return false;
  }
#endif
  if (timeout_ms != 0) {
    SDL_WaitEventTimeout(nullptr, timeout_ms);  // leaves the event in the queue
  }
  SDL_PumpEvents();
  return true;
}

void EventWait::wake() {
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) {
      return;  // the counter is full: a wake is pending anyway
    }
    return;
  }
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);
}

}  // namespace host::sdl
