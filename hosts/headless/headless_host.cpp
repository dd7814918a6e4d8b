#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "console/machine.h"

namespace console {

void HeadlessHost::type(std::string_view cp437_text, std::int64_t at_cycles) {
  for (char c : cp437_text) {
    press(char_key(static_cast<std::uint8_t>(c)), at_cycles);
  }
}

void HeadlessHost::press(KeyStroke key, std::int64_t at_cycles) {
  const auto after = std::upper_bound(
      script_.begin() + static_cast<std::ptrdiff_t>(next_key_), script_.end(), at_cycles,
      [](std::int64_t t, const ScriptedKey& k) { return t < k.at_cycles; });
  script_.insert(after, ScriptedKey{at_cycles, key});
}

RunResult HeadlessHost::run(Program program) {
  now_ = 0;
  next_key_ = 0;
  forced_presents_ = 0;
  played_tones_.clear();
  RunResult result = run_program(*this, program);
  display_ = &machine().display;
  return result;
}

void HeadlessHost::attach(KeyBuffer& keys) {
  keys_ = &keys;
  display_ = &machine().display;
  deliver_due_keys();
}

void HeadlessHost::deliver_due_keys() {
  while (next_key_ < script_.size() && script_[next_key_].at_cycles <= now_) {
    keys_->push(script_[next_key_].key);
    ++next_key_;
  }
}

std::int64_t HeadlessHost::now_cycles() {
  deliver_due_keys();
  return now_;
}

void HeadlessHost::sleep_until(std::int64_t cycles, SleepEnd end) {
  const bool wake_on_key = end == SleepEnd::deadline_or_key;
  deliver_due_keys();
  if (wake_on_key && !keys_->empty()) {
    return;
  }
  std::int64_t target = cycles;
  if (wake_on_key && next_key_ < script_.size()) {
    target = std::min(target, script_[next_key_].at_cycles);
  }
  if (target > time_budget_cycles) {
    pass_time_to(time_budget_cycles);
    throw HostStop{};
  }
  pass_time_to(target);
  deliver_due_keys();
}

void HeadlessHost::pass_time_to(std::int64_t cycles) {
  if (cycles <= now_) {
    return;
  }
  if (on_time_passes) {
    on_time_passes(*display_, now_, cycles);
  }
  now_ = cycles;
}

void HeadlessHost::present(const Display& display, Presentation presentation) {
  display_ = &display;
  if (presentation == Presentation::now) {
    ++forced_presents_;
    if (on_wait) {
      on_wait(display, now_);
    }
  }
}

}  // namespace console
