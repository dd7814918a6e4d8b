#include "hosts/common/realtime_host.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

#include "hosts/common/clock.h"

namespace console {
namespace {

// Pictures that may be skipped are copied in this stretch before the host's next look: longer
// than the longest a running program goes between two presents (the reference PC's work runs
// at most 4 ms ahead before the program sleeps, presenting first).
constexpr std::int64_t kLookWindow = 6'000'000;
// A sleep without end wakes now and then to look again; closing ends it at once anyway.
constexpr std::int64_t kLongestSleepNanos = kNanosPerSecond;

constexpr std::size_t kBlock = kDisplayBlockBytes;

// Whether two whole blocks are equal, compared eight bytes at a time inline (a call to memcmp
// for each small block costs more than the comparison).
bool same_block(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t diff = 0;
  for (std::size_t i = 0; i < kBlock; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    diff |= x ^ y;
  }
  return diff == 0;
}

// Copies the bytes that differ, a block at a time, and marks those blocks; true when any did.
bool update_bytes(const void* from, void* to, std::size_t count, std::vector<std::uint8_t>* marks) {
  const auto* source = static_cast<const std::uint8_t*>(from);
  auto* target = static_cast<std::uint8_t*>(to);
  bool changed = false;
  for (std::size_t at = 0; at < count; at += kBlock) {
    const std::size_t n = std::min(kBlock, count - at);
    if (n == kBlock ? !same_block(source + at, target + at)
                    : std::memcmp(source + at, target + at, n) != 0) {
      std::memcpy(target + at, source + at, n);
      changed = true;
      if (marks != nullptr) {
        (*marks)[at / kBlock] = 1;
      }
    }
  }
  return changed;
}

// Copies the marked blocks and clears their marks.
void copy_marked(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                 std::vector<std::uint8_t>& marks) {
  for (std::size_t block = 0; block * kBlock < count; ++block) {
    if (marks[block] != 0) {
      const std::size_t at = block * kBlock;
      std::memcpy(to + at, from + at, std::min(kBlock, count - at));
      marks[block] = 0;
    }
  }
}

// The memory that shows in a mode.
std::pair<const std::uint8_t*, std::size_t> visible_memory(const Display& d) {
  switch (d.mode) {
    case DisplayMode::text_80x25:
      return {reinterpret_cast<const std::uint8_t*>(d.cells.data()), sizeof d.cells};
    case DisplayMode::graphics_640x200:
      return {d.pixels.data(), kPixelWidth * 200};
    case DisplayMode::graphics_640x480:
      return {d.pixels.data(), d.pixels.size()};
    case DisplayMode::vga_320x200:
      return {d.vga_memory.data(), d.vga_memory.size()};
  }
  return {nullptr, 0};
}

std::uint8_t* writable_memory(Display& d) {
  return const_cast<std::uint8_t*>(visible_memory(static_cast<const Display&>(d)).first);
}

void copy_settings(const Display& from, Display& to) {
  to.mode = from.mode;
  to.dac = from.dac;
  to.palette_map = from.palette_map;
  to.cursor_visible = from.cursor_visible;
  to.cursor_row = from.cursor_row;
  to.cursor_column = from.cursor_column;
}

template <typename T>
bool update_value(const T& from, T& to) {
  if (from == to) {
    return false;
  }
  to = from;
  return true;
}

}  // namespace

bool update_visible(const Display& from, Display& to, std::vector<std::uint8_t>* marks) {
  if (marks != nullptr) {
    marks->resize(visible_memory(from).second / kBlock + 1);
  }
  bool changed = update_value(from.mode, to.mode);
  changed = update_value(from.dac, to.dac) || changed;
  changed = update_value(from.palette_map, to.palette_map) || changed;
  if (from.mode == DisplayMode::text_80x25) {
    changed = update_value(from.cursor_visible, to.cursor_visible) || changed;
    changed = update_value(from.cursor_row, to.cursor_row) || changed;
    changed = update_value(from.cursor_column, to.cursor_column) || changed;
  } else {
    to.cursor_visible = from.cursor_visible;
    to.cursor_row = from.cursor_row;
    to.cursor_column = from.cursor_column;
  }
  const auto [memory, size] = visible_memory(from);
  return update_bytes(memory, writable_memory(to), size, marks) || changed;
}

void copy_visible(const Display& from, Display& to) {
  copy_settings(from, to);
  const auto [memory, size] = visible_memory(from);
  std::memcpy(writable_memory(to), memory, size);
}

RealtimeHost::RealtimeHost(std::function<void()> wake)
    : wake_(std::move(wake)), start_seconds_(local_seconds_since_midnight()) {}

void RealtimeHost::attach(KeyBuffer& keys) {
  std::lock_guard lock(mutex_);
  keys_ = &keys;
  for (const KeyStroke key : early_keys_) {
    keys.push(key);
  }
  early_keys_.clear();
  if (closing_) {
    keys.wake_all();
  }
}

std::int64_t RealtimeHost::real_nanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
}

std::int64_t RealtimeHost::elapsed_nanos() const {
  const std::int64_t real = real_nanos();
  std::lock_guard lock(clock_mutex_);
  return (paused_since_ >= 0 ? paused_since_ : real) - paused_total_;
}

void RealtimeHost::hold(HoldReason reason, bool held) {
  const std::int64_t real = real_nanos();
  {
    std::lock_guard lock(clock_mutex_);
    const int bit = static_cast<int>(reason);
    hold_reasons_ = held ? hold_reasons_ | bit : hold_reasons_ & ~bit;
    if (hold_reasons_ != 0 && paused_since_ < 0) {
      paused_since_ = real;
    } else if (hold_reasons_ == 0 && paused_since_ >= 0) {
      paused_total_ += real - paused_since_;
      paused_since_ = -1;
    }
  }
  // The lock orders the wake-up after a sleeper's look at the pause.
  { std::lock_guard lock(mutex_); }
  closed_.notify_all();
}

bool RealtimeHost::held(HoldReason reason) const {
  std::lock_guard lock(clock_mutex_);
  return (hold_reasons_ & static_cast<int>(reason)) != 0;
}

bool RealtimeHost::paused() const {
  std::lock_guard lock(clock_mutex_);
  return paused_since_ >= 0;
}

RealtimeHost::Clock::time_point RealtimeHost::real_time_of(std::int64_t program_nanos) const {
  std::lock_guard lock(clock_mutex_);
  return start_ + std::chrono::nanoseconds(program_nanos + paused_total_);
}

std::int64_t RealtimeHost::now_cycles() { return cycles_from_nanos(elapsed_nanos()); }

void RealtimeHost::stop_if_closing() {
  if (closing_) {
    throw HostStop{};
  }
}

void RealtimeHost::set_asleep_until(std::int64_t nanos, bool ends_on_key) {
  sleep_ends_on_key_ = ends_on_key;
  asleep_until_ = nanos;
}

void RealtimeHost::sleep_until(std::int64_t cycles, SleepEnd end) {
  const bool wake_on_key = end == SleepEnd::deadline_or_key;
  struct Awake {
    RealtimeHost& host;
    ~Awake() { host.set_asleep_until(kProgramAwake, false); }
  } awake_after{*this};
  const std::int64_t sleep_end = cycles == kForever ? kNever : nanos_from_cycles(cycles);
  copy_deferred(sleep_end);
  set_asleep_until(cycles == kForever ? kProgramAsleep : sleep_end, wake_on_key);
  while (true) {
    stop_if_closing();
    if (paused()) {
      // The program's clock stands still: nothing ends the sleep but resuming or closing.
      std::unique_lock lock(mutex_);
      closed_.wait(lock, [this] { return closing_.load() || !paused(); });
      continue;
    }
    const std::int64_t now_ns = elapsed_nanos();
    if (cycles_from_nanos(now_ns) >= cycles || (wake_on_key && !keys_->empty())) {
      return;
    }
    const std::int64_t until_ns =
        cycles == kForever ? now_ns + kLongestSleepNanos
                           : std::min(nanos_from_cycles(cycles), now_ns + kLongestSleepNanos);
    const auto deadline = real_time_of(until_ns);
    if (wake_on_key) {
      keys_->wait_until(deadline);
    } else {
      std::unique_lock lock(mutex_);
      closed_.wait_until(lock, deadline, [this] { return closing_.load() || paused(); });
    }
  }
}

std::int64_t RealtimeHost::look_window() const {
  const std::int64_t look = next_look_;
  return look == kNever ? kNever : look - kLookWindow;
}

void RealtimeHost::present(const Display& display, Presentation presentation) {
  stop_if_closing();
  const std::int64_t now = elapsed_nanos();
  const std::int64_t window = look_window();
  if (presentation == Presentation::when_due && have_latest_ &&
      (now < window || last_copy_ >= window)) {
    // The host looks later, or the copy for its look is made: this picture is copied when it is
    // due, by a later present or before a sleep that lasts into the host's look.
    deferred_ = &display;
    return;
  }
  copy(display, now);
}

void RealtimeHost::copy_deferred(std::int64_t sleep_end) {
  if (deferred_ != nullptr && sleep_end >= look_window()) {
    copy(*deferred_, elapsed_nanos());
  }
}

void RealtimeHost::copy(const Display& display, std::int64_t now) {
  deferred_ = nullptr;
  bool notify = false;
  {
    std::lock_guard lock(mutex_);
    last_copy_ = now;
    if (latest_.mode != display.mode) {
      full_take_ = true;
    }
    if (!update_visible(display, latest_, &changed_blocks_) && have_latest_) {
      return;  // as shown already: nothing to convert or send
    }
    have_latest_ = true;
    fresh_ = true;
    notify = host_waits_;
  }
  if (notify) {
    presented_.notify_one();
  }
}

bool RealtimeHost::wait_for_picture(std::int64_t until_nanos) {
  set_next_look(elapsed_nanos());
  std::unique_lock lock(mutex_);
  host_waits_ = true;
  presented_.wait_until(lock, start_ + std::chrono::nanoseconds(until_nanos),
                        [this] { return fresh_ || closing_.load(); });
  host_waits_ = false;
  return fresh_;
}

bool RealtimeHost::attach_tones(ToneQueue& tones) {
  AudioOutput* audio = nullptr;
  copy_deferred(kNever);
  {
    std::unique_lock lock(mutex_);
    if (!audio_ready_) {
      audio_wanted_ = true;
      if (wake_) {
        wake_();
      }
      set_asleep_until(kProgramAsleep, false);
      closed_.wait(lock, [this] { return audio_ready_ || closing_.load(); });
      set_asleep_until(kProgramAwake, false);
    }
    audio = audio_;
  }
  return audio != nullptr && audio->attach(tones);
}

void RealtimeHost::use_audio(AudioOutput* audio) {
  if (audio != nullptr) {
    audio->set_clock([this] { return now_cycles(); });
  }
  {
    std::lock_guard lock(mutex_);
    audio_ = audio;
    audio_ready_ = true;
  }
  closed_.notify_all();
}

void RealtimeHost::push_key(KeyStroke key) {
  std::lock_guard lock(mutex_);
  // A stroke the full keyboard buffer cannot take is lost with a short beep, as on the PC.
  if (keys_ != nullptr) {
    if (!keys_->push(key) && audio_ != nullptr) {
      audio_->beep();
    }
  } else if (early_keys_.size() < KeyBuffer::kCapacity) {
    early_keys_.push_back(key);
  }
  // A sleep that ends on keys ends now; until the program sleeps again it counts as running.
  if (sleep_ends_on_key_) {
    asleep_until_ = kProgramAwake;
  }
}

bool RealtimeHost::take_display(Display& shown, std::vector<std::uint8_t>* changed) {
  std::lock_guard lock(mutex_);
  if (!fresh_) {
    return false;
  }
  const auto [memory, size] = visible_memory(std::as_const(latest_));
  if (changed != nullptr) {
    changed->resize(size / kBlock + 1);
  }
  // Only the blocks that changed since the last take, unless the mode changed between.
  if (full_take_ || shown.mode != latest_.mode) {
    copy_visible(latest_, shown);
    std::fill(changed_blocks_.begin(), changed_blocks_.end(), std::uint8_t{0});
    full_take_ = false;
    if (changed != nullptr) {
      std::fill(changed->begin(), changed->end(), std::uint8_t{1});
    }
  } else {
    copy_settings(latest_, shown);
    if (changed != nullptr) {
      for (std::size_t i = 0; i < changed_blocks_.size() && i < changed->size(); ++i) {
        (*changed)[i] |= changed_blocks_[i];
      }
    }
    copy_marked(memory, writable_memory(shown), size, changed_blocks_);
  }
  fresh_ = false;
  return true;
}

void RealtimeHost::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    if (keys_ != nullptr) {
      keys_->wake_all();
    }
  }
  closed_.notify_all();
  presented_.notify_all();
}

}  // namespace console
