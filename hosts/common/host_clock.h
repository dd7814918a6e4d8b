// The program's clock in a real-time host: a monotonic clock since the program started, less the
// time it was held (paused by the user, or a terminal too small to draw in). The host's loop
// reads it, and so does the audio device's callback on its own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace host {

class HostClock {
 public:
  using Clock = std::chrono::steady_clock;

  HostClock() = default;

  // Nanoseconds since start, less the time held; stands still while held.
  std::int64_t elapsed_nanos() const;
  std::int64_t now_cycles() const;
  // The real moment at which elapsed_nanos reaches the given value, if nothing holds it before.
  Clock::time_point real_time_of(std::int64_t elapsed) const;
  Clock::time_point start() const { return start_; }

  // Holds the clock for a reason, or lets go: while any reason holds it, it stands still, and
  // once let go it goes on from where it stood. Each reason counts on its own (the user's pause
  // key; a terminal too small to draw in; the process stopped by job control).
  enum class HoldReason : std::uint8_t { user = 1, too_small = 2, suspended = 4 };
  void hold(HoldReason reason, bool held);
  bool held(HoldReason reason) const;
  bool paused() const;
  void pause() { hold(HoldReason::user, true); }
  void resume() { hold(HoldReason::user, false); }

 private:
  std::int64_t real_nanos() const;

  const Clock::time_point start_ = Clock::now();
  mutable std::mutex mutex_;      // the audio thread reads the clock too
  std::int64_t held_total_ = 0;   // nanoseconds held before, in all
  std::int64_t held_since_ = -1;  // real nanoseconds at which the hold began, or -1
  int hold_reasons_ = 0;
};

}  // namespace host
