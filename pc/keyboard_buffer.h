// The keyboard buffer: key strokes wait here in first-in-first-out order until the program reads
// them. The host's thread puts strokes in; the program's thread takes them out. Like the PC's, it
// holds 15 strokes: a stroke that comes while 15 wait is lost, and the host sounds a short beep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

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
  static constexpr std::size_t kCapacity = 15;

  // Appends a stroke; false when the buffer is full, and the stroke is lost.
  bool push(KeyStroke key) {
    {
      std::lock_guard lock(mutex_);
      if (keys_.size() >= kCapacity) {
        ++dropped_;
        return false;
      }
      keys_.push_back(key);
    }
    arrived_.notify_all();
    return true;
  }
  std::optional<KeyStroke> pop() {
    std::optional<KeyStroke> key;
    {
      std::lock_guard lock(mutex_);
      if (keys_.empty()) {
        return std::nullopt;
      }
      key = keys_.front();
      keys_.pop_front();
    }
    if (on_read_) {
      on_read_();
    }
    return key;
  }
  // Called on the reading thread after every stroke read out, with the buffer unlocked: a host
  // that holds strokes back while the buffer is full puts the next one in here. Set it before the
  // program starts reading.
  void on_read(std::function<void()> read) { on_read_ = std::move(read); }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return keys_.empty();
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
  }
  // Strokes lost so far because the buffer was full.
  std::uint64_t dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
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
  std::function<void()> on_read_;
  std::uint64_t dropped_ = 0;
  bool woken_ = false;
};

}  // namespace console
