/*
 * Puts a clock that can stand still between a program and its real-time host. Calls for the time,
 * a sleep or a picture wait while any reason holds the program; the time held is subtracted from
 * the cycles it reads and added to the deadlines it sleeps for. One mutex guards the reasons, the
 * closing flag and the held time.
 */
#include "hosts/terminal/pausable_host.h"

namespace console {

void PausableHost::attach(KeyBuffer& keys) {
  keys_ = &keys;
  host_.attach(keys);
}

std::int64_t PausableHost::wait_while_held() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return reasons_ == 0 || closing_; });
  if (closing_) {
    throw HostStop{};
  }
  return stood_still_;
}

std::int64_t PausableHost::now_cycles() {
  const std::int64_t still = wait_while_held();
  return host_.now_cycles() - still;
}

void PausableHost::sleep_until(std::int64_t cycles, SleepEnd end) {
  while (true) {
    const std::int64_t still = wait_while_held();
    // With 50 cycles held so far, a sleep until 200 goes to the real-time host as 250.
    host_.sleep_until(cycles == kForever ? kForever : cycles + still, end);
    // A hold that began during the sleep moved the program's clock back: sleep on after it.
    const std::int64_t after = wait_while_held();
    if (after == still || host_.now_cycles() - after >= cycles ||
        (end == SleepEnd::deadline_or_key && keys_ != nullptr && !keys_->empty())) {
      return;
    }
  }
}

void PausableHost::present(const Display& display, Presentation presentation) {
  wait_while_held();
  host_.present(display, presentation);
}

void PausableHost::hold(Reason reason, bool held) {
  {
    std::lock_guard lock(mutex_);
    const int before = reasons_;
    const int bit = static_cast<int>(reason);
    reasons_ = held ? reasons_ | bit : reasons_ & ~bit;
    // Only the first reason starts the stretch and only the last one removed ends it, so
    // overlapping holds count once.
    if (before == 0 && reasons_ != 0) {
      held_since_ = host_.now_cycles();
    } else if (before != 0 && reasons_ == 0) {
      stood_still_ += host_.now_cycles() - held_since_;
    }
  }
  changed_.notify_all();
}

bool PausableHost::held(Reason reason) const {
  std::lock_guard lock(mutex_);
  return (reasons_ & static_cast<int>(reason)) != 0;
}

void PausableHost::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  host_.close();
}

}  // namespace console
