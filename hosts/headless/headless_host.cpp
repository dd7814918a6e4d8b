#include "hosts/headless/headless_host.h"

#include <algorithm>

namespace host::headless {

void HeadlessHost::type(std::string_view cp437_text, std::int64_t at_cycles) {
  for (char c : cp437_text) {
    press(pc::char_key(static_cast<std::uint8_t>(c)), at_cycles);
  }
}

void HeadlessHost::press(pc::KeyStroke key, std::int64_t at_cycles) {
  const auto after = std::upper_bound(
      script_.begin() + static_cast<std::ptrdiff_t>(next_key_), script_.end(), at_cycles,
      [](std::int64_t t, const ScriptedKey& k) { return t < k.at_cycles; });
  script_.insert(after, ScriptedKey{at_cycles, key});
}

console::RunResult HeadlessHost::run(console::Program program) {
  now_ = 0;
  next_key_ = 0;
  delay_cycles_ = 0;
  room_since_cycles_ = 0;
  forced_presents_ = 0;
  played_tones_.clear();
  console::RunResult result = run_program(*this, program);
  // The keyboard buffer outlives the run, for the tests that look at it; this host may not.
  keys_->on_read(nullptr);
  return result;
}

void HeadlessHost::attach(pc::KeyBuffer& keys) {
  keys_ = &keys;
  keys.on_read([this] {
    room_since_cycles_ = now_;
    deliver_due_keys();
  });
  deliver_due_keys();
}

// Strokes whose time has come go in while there is room. Time moves on only while the program
// sleeps, and the program reads only while it runs, so a stroke that goes in after a sleep had
// room from its own time on, and one that goes in when the program reads had to wait for that.
void HeadlessHost::deliver_due_keys() {
  const bool waits = full_buffer == FullBuffer::stroke_waits;
  while (next_key_ < script_.size() && next_key_due() <= now_) {
    if (waits) {
      if (keys_->size() >= pc::KeyBuffer::kCapacity) {
        return;
      }
      const std::int64_t in_at = std::max(next_key_due(), room_since_cycles_);
      delay_cycles_ = in_at - script_[next_key_].at_cycles;
    }
    keys_->push(script_[next_key_].key);
    ++next_key_;
  }
}

std::int64_t HeadlessHost::now_cycles() {
  deliver_due_keys();
  return now_;
}

void HeadlessHost::sleep_until(std::int64_t cycles, console::SleepEnd end) {
  const bool wake_on_key = end == console::SleepEnd::deadline_or_key;
  deliver_due_keys();
  if (wake_on_key && !keys_->empty()) {
    return;
  }
  std::int64_t target = cycles;
  if (wake_on_key && next_key_ < script_.size()) {
    target = std::min(target, next_key_due());
  }
  if (stop_request != nullptr && stop_request->load()) {
    throw console::HostStop{};
  }
  if (target > time_budget_cycles) {
    pass_time_to(time_budget_cycles);
    throw console::HostStop{};
  }
  pass_time_to(target);
  deliver_due_keys();
}

void HeadlessHost::pass_time_to(std::int64_t cycles) {
  // With a stop request to watch, a long wait passes a second of virtual time at a time, so that
  // a stop meanwhile ends the run soon (a picture shown on in pieces is the same picture).
  while (stop_request != nullptr && cycles - now_ > pc::kPitHz) {
    if (stop_request->load()) {
      throw console::HostStop{};
    }
    pass_time_to(now_ + pc::kPitHz);
  }
  if (cycles <= now_) {
    return;
  }
  if (on_time_passes) {
    on_time_passes(*display_, now_, cycles);
  }
  now_ = cycles;
}

void HeadlessHost::tone_started(const pc::PlayedTone& tone) {
  if (on_tone) {
    on_tone(tone);
  } else {
    played_tones_.push_back(tone);
  }
}

void HeadlessHost::present(const pc::Display& display, console::Presentation presentation) {
  display_ = &display;
  if (presentation == console::Presentation::now) {
    ++forced_presents_;
    if (on_wait) {
      on_wait(display, now_);
    }
  }
}

}  // namespace host::headless
