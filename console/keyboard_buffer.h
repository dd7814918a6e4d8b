// The keyboard buffer: key strokes wait here in first-in-first-out order until the program reads
// them. The host's thread puts strokes in; the program's thread takes them out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace console {

// One key stroke as the PC keyboard reports it: a character code, or code 0 and a scan code for
// keys without a character (scan codes: Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79,
// Down 80, PgDn 81, F1-F10 59-68).
struct KeyStroke {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

namespace scan {
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kF1 = 59;
}  // namespace scan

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
