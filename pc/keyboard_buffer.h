// The keyboard buffer: key strokes wait here in first-in-first-out order until the program reads
// them. The host's thread puts strokes in; the program's thread takes them out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "pc/key_codes.h"

namespace console {

// One key stroke as the PC keyboard reports it: a character code, or code 0 and a scan code for
// keys without a character (key_codes.h names them).
struct KeyStroke {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

inline constexpr KeyStroke extended_key(std::uint8_t scan_code) { return {0, scan_code}; }
inline constexpr KeyStroke char_key(std::uint8_t code) { return {code, 0}; }

class KeyBuffer {
 public:
  void push(KeyStroke key) {
    {
      std::lock_guard lock(mutex_);
      keys_.push_back(key);
    }
    arrived_.notify_all();
  }
  std::optional<KeyStroke> pop() {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) {
      return std::nullopt;
    }
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return keys_.empty();
  }
  // Waits until a key stroke waits or the deadline passes; true if one waits.
  template <class Clock, class Duration>
  bool wait_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_until(lock, deadline, [this] { return !keys_.empty() || woken_; }) &&
           !keys_.empty();
  }
  // Ends every wait at once (the host is closing).
  void wake_all() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    arrived_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<KeyStroke> keys_;
  bool woken_ = false;
};

}  // namespace console
