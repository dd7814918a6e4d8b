/*
 * Turns the steady clock into one that can be stopped, by subtracting held time. hold merges its
 * reasons into a single open span and adds that span to a running total when the last reason goes.
 * Readers combine the two under the mutex.
 */
#include "hosts/common/host_clock.h"

#include "hosts/common/clock.h"

namespace host {

std::int64_t HostClock::real_nanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
}

std::int64_t HostClock::elapsed_nanos() const {
  const std::int64_t real = real_nanos();
  std::lock_guard lock(mutex_);
  // With 10 s held before and a hold begun at real 50 s, this stays at 40 s until let go.
  return (held_since_ >= 0 ? held_since_ : real) - held_total_;
}

std::int64_t HostClock::now_cycles() const { return cycles_from_nanos(elapsed_nanos()); }

HostClock::Clock::time_point HostClock::real_time_of(std::int64_t elapsed) const {
  std::lock_guard lock(mutex_);
  return start_ + std::chrono::nanoseconds(elapsed + held_total_);
}

void HostClock::hold(HoldReason reason, bool held) {
  const std::int64_t real = real_nanos();
  std::lock_guard lock(mutex_);
  const int bit = static_cast<int>(reason);
  hold_reasons_ = held ? hold_reasons_ | bit : hold_reasons_ & ~bit;
  if (hold_reasons_ != 0 && held_since_ < 0) {
    held_since_ = real;
  } else if (hold_reasons_ == 0 && held_since_ >= 0) {
    held_total_ += real - held_since_;
    held_since_ = -1;
  }
}

bool HostClock::held(HoldReason reason) const {
  std::lock_guard lock(mutex_);
  return (hold_reasons_ & static_cast<int>(reason)) != 0;
}

bool HostClock::paused() const {
  std::lock_guard lock(mutex_);
  return held_since_ >= 0;
}

}  // namespace host
