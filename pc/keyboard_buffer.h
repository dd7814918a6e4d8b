// The keyboard buffer: key strokes wait here in first-in-first-out order until the program reads
// them. The host puts strokes in between the program's steps, on the same thread. Like the PC's,
// it holds 15 strokes: a stroke that comes while 15 wait is lost, and the host sounds a short beep.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "pc/key_codes.h"

namespace pc {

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
    if (count_ >= kCapacity) {
      ++dropped_;
      return false;
    }
    keys_[(first_ + count_) % kCapacity] = key;
    ++count_;
    return true;
  }
  std::optional<KeyStroke> pop() {
    if (count_ == 0) {
      return std::nullopt;
    }
    const KeyStroke key = keys_[first_];
    first_ = (first_ + 1) % kCapacity;
    --count_;
    if (on_read_) {
      on_read_();
    }
    return key;
  }
  // Called after every stroke read out: a host that holds strokes back while the buffer is full
  // puts the next one in here. Set it before the program starts reading.
  void on_read(std::function<void()> read) { on_read_ = std::move(read); }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // Strokes lost so far because the buffer was full.
  std::uint64_t dropped() const { return dropped_; }

 private:
  std::array<KeyStroke, kCapacity> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::function<void()> on_read_;
  std::uint64_t dropped_ = 0;
};

}  // namespace pc
