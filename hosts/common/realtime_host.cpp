#include "hosts/common/realtime_host.h"

#include <algorithm>
#include <ctime>

#include "hosts/common/clock.h"

namespace console {
namespace {

constexpr auto kMinCopyInterval = std::chrono::milliseconds(5);
// A sleep without end wakes now and then to look again; closing ends it at once anyway.
constexpr std::int64_t kLongestSleepNanos = kNanosPerSecond;

double local_seconds_since_midnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         std::chrono::duration<double>(fraction).count();
}

}  // namespace

void copy_visible(const Display& from, Display& to) {
  to.mode = from.mode;
  to.dac = from.dac;
  to.palette_map = from.palette_map;
  to.cursor_visible = from.cursor_visible;
  to.cursor_row = from.cursor_row;
  to.cursor_column = from.cursor_column;
  switch (from.mode) {
    case DisplayMode::text_80x25:
      to.cells = from.cells;
      break;
    case DisplayMode::graphics_640x200:
    case DisplayMode::graphics_640x480:
      std::copy_n(from.pixels.begin(), kPixelWidth * mode_geometry(from.mode).height,
                  to.pixels.begin());
      break;
    case DisplayMode::vga_320x200:
      to.vga_memory = from.vga_memory;
      break;
  }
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

void RealtimeHost::sleep_until(std::int64_t cycles, SleepEnd end) {
  const bool wake_on_key = end == SleepEnd::deadline_or_key;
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

void RealtimeHost::present(const Display& display, Presentation presentation) {
  stop_if_closing();
  const auto now = Clock::now();
  {
    std::lock_guard lock(mutex_);
    if (presentation == Presentation::when_due && now - last_copy_ < kMinCopyInterval) {
      return;
    }
    copy_visible(display, latest_);
    fresh_ = true;
    last_copy_ = now;
  }
  if (!wake_pending_.exchange(true) && wake_) {
    wake_();
  }
}

bool RealtimeHost::attach_tones(ToneQueue& tones) {
  AudioOutput* audio = nullptr;
  {
    std::unique_lock lock(mutex_);
    if (!audio_ready_) {
      audio_wanted_ = true;
      if (wake_) {
        wake_();
      }
      closed_.wait(lock, [this] { return audio_ready_ || closing_.load(); });
    }
    audio = audio_;
  }
  return audio != nullptr && audio->attach(tones);
}

void RealtimeHost::use_audio(AudioOutput* audio) {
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
}

bool RealtimeHost::take_display(Display& shown) {
  std::lock_guard lock(mutex_);
  wake_pending_ = false;
  if (!fresh_) {
    return false;
  }
  copy_visible(latest_, shown);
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
}

}  // namespace console
