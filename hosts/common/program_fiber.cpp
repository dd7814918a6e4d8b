/*
 * Switches control back and forth between the host's loop and the program. run sets the horizon
 * and resumes the fiber if can_run agrees; the program then goes on until sleep_until or
 * attach_tones has to wait and suspends, or it ends. The members they share need no lock, as only
 * one side runs at a time. stop resumes with a flag set, which suspend turns into HostStop.
 */
#include "hosts/common/program_fiber.h"

#include <algorithm>
#include <utility>

namespace host {

ProgramFiber::ProgramFiber(console::Program program, double start_seconds_since_midnight)
    : program_(std::move(program)),
      start_seconds_(start_seconds_since_midnight),
      fiber_([this] { result_ = run_program(*this, program_); }) {}

ProgramFiber::~ProgramFiber() { stop(); }

void ProgramFiber::attach(pc::KeyBuffer& keys) {
  keys_ = &keys;
  for (const pc::KeyStroke key : early_keys_) {
    keys.push(key);
  }
  early_keys_.clear();
}

void ProgramFiber::suspend() {
  fiber_.suspend();
  if (stopping_) {
    throw console::HostStop{};
  }
}

void ProgramFiber::sleep_until(std::int64_t cycles, console::SleepEnd end) {
  if (stopping_) {
    throw console::HostStop{};
  }
  const bool on_key = end == console::SleepEnd::deadline_or_key;
  while (true) {
    if (on_key && !keys_->empty()) {
      return;
    }
    if (cycles <= horizon_) {
      now_ = std::max(now_, cycles);
      return;
    }
    asleep_ = true;
    wakes_on_key_ = on_key;
    wake_cycles_ = cycles;
    struct Awake {
      bool& asleep;
      ~Awake() { asleep = false; }
    } awake_after{asleep_};
    suspend();
    // With a deadline of 1000 and the clock at 600, a key at real 700 gives 700, and one at 1200
    // gives 1000.
    if (on_key && !keys_->empty()) {
      // The key came at the real time the loop tells, which the program's clock may be past.
      now_ = std::max(now_, std::min(cycles, real_now_));
      return;
    }
  }
}

void ProgramFiber::present(const pc::Display& /*display*/, console::Presentation /*presentation*/) {
  // The display is the one handed over by attach_display.
}

bool ProgramFiber::attach_tones(pc::ToneQueue& tones) {
  if (!audio_known_) {
    wants_audio_ = true;
    struct Answered {
      bool& wants;
      ~Answered() { wants = false; }
    } answered{wants_audio_};
    while (!audio_known_) {
      suspend();
    }
  }
  return audio_ != nullptr && audio_->attach(tones);
}

void ProgramFiber::use_audio(AudioOutput* audio) {
  audio_ = audio;
  audio_known_ = true;
}

bool ProgramFiber::can_run(std::int64_t horizon_cycles) const {
  if (done()) {
    return false;
  }
  if (!started()) {
    return true;
  }
  // Comes before the sleep checks, since a program waiting here is not asleep and would otherwise
  // be resumed for nothing.
  if (wants_audio_) {
    return audio_known_;
  }
  if (!asleep_) {
    return true;
  }
  return wake_cycles_ <= horizon_cycles || (wakes_on_key_ && !keys_->empty());
}

void ProgramFiber::run(std::int64_t horizon_cycles, std::int64_t now_cycles) {
  horizon_ = horizon_cycles;
  real_now_ = now_cycles;
  if (can_run(horizon_cycles)) {
    fiber_.resume();
  }
}

bool ProgramFiber::push_key(pc::KeyStroke key) {
  if (keys_ != nullptr) {
    return keys_->push(key);
  }
  if (early_keys_.size() >= pc::KeyBuffer::kCapacity) {
    return false;
  }
  early_keys_.push_back(key);
  return true;
}

void ProgramFiber::type_answer(std::string_view cp437_text) {
  for (const char c : cp437_text) {
    // push_key stands on the left of the || so that every stroke is pushed, even once one has got
    // in.
    answer_pending_ = push_key(pc::char_key(static_cast<std::uint8_t>(c))) || answer_pending_;
  }
}

bool ProgramFiber::answer_read() {
  if (answer_pending_ && (done() || (keys_ != nullptr && keys_->empty()))) {
    answer_pending_ = false;
  }
  return !answer_pending_;
}

void ProgramFiber::stop() {
  // Set before resuming, because suspend looks at it as soon as control returns to the program; a
  // fiber that never started is left alone.
  stopping_ = true;
  if (started() && !done()) {
    fiber_.resume();
  }
}

}  // namespace host
