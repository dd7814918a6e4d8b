// A host without a window: virtual time that advances only while the program waits, key strokes
// from a script, and the display open to inspection. Tests and benchmarks run programs on it.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/program.h"
#include "pc/tone_player.h"

namespace host::headless {

struct ScriptedKey {
  std::int64_t at_cycles = 0;  // virtual time from which the stroke waits in the buffer
  pc::KeyStroke key;
  friend bool operator==(const ScriptedKey&, const ScriptedKey&) = default;
};

class HeadlessHost : public console::Host {
 public:
  // Seconds since midnight at program start, which timer_seconds counts from.
  double start_seconds = 36000.0;
  // The run stops (run_program returns with ended false) when a wait would pass this time.
  std::int64_t time_budget_cycles = 60 * pc::kPitHz;
  // While set, the run also stops (as when the budget is used up) at the first wait after the
  // flag turns true: a stop signal, set from another thread.
  const std::atomic<bool>* stop_request = nullptr;
  // Called at every forced present, that is whenever the program is about to wait.
  std::function<void(const pc::Display&, std::int64_t now_cycles)> on_wait;
  // Called whenever virtual time moves on while the program sleeps: the display stays as it is
  // from `from` until `to`.
  std::function<void(const pc::Display&, std::int64_t from, std::int64_t to)> on_time_passes;
  // Called for each tone as the program starts it. While set, tones are handed over, not kept
  // (played_tones() stays empty), so a run of any length takes no more memory for its tones.
  std::function<void(const pc::PlayedTone&)> on_tone;

  // What becomes of a scripted stroke that finds 15 strokes waiting in the keyboard buffer. A
  // script loses none: the stroke waits and goes in as soon as the program has read one, the
  // strokes after it in order behind it, each pause between two strokes kept as long as it was
  // (a stroke held back makes the later ones that much later). A test of a person typing ahead
  // asks for the PC's way instead: the stroke is lost.
  enum class FullBuffer { stroke_waits, stroke_lost };
  FullBuffer full_buffer = FullBuffer::stroke_waits;

  // Queues key strokes: one per code page 437 character of the text, all from the given time.
  // A stroke reaches the keyboard buffer at its time, or later when the buffer is full (see
  // full_buffer).
  void type(std::string_view cp437_text, std::int64_t at_cycles = 0);
  void press(pc::KeyStroke key, std::int64_t at_cycles = 0);

  // Runs a program to its end or until the time budget is used up.
  console::RunResult run(console::Program program);

  // The display of the program that runs, or after a run its final picture (until the next run).
  const pc::Display& display() const { return *display_; }
  // How many of the scripted strokes the program has read so far.
  std::size_t strokes_read() const { return next_key_ - (keys_ != nullptr ? keys_->size() : 0); }
  std::int64_t now() const { return now_; }
  int forced_presents() const { return forced_presents_; }
  // The tones the program played, in order, with their start in virtual time. Tones are played
  // silently by the console's clock-driven player.
  const std::vector<pc::PlayedTone>& played_tones() const { return played_tones_; }

  void attach(pc::KeyBuffer& keys) override;
  void attach_display(pc::Display& display) override { display_ = &display; }
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return start_seconds; }
  void sleep_until(std::int64_t cycles, console::SleepEnd end) override;
  void present(const pc::Display& display, console::Presentation presentation) override;
  void tone_started(const pc::PlayedTone& tone) override;

 private:
  void deliver_due_keys();
  void pass_time_to(std::int64_t cycles);
  // When the next scripted stroke may go in: its time, moved on by the delay of those before it.
  std::int64_t next_key_due() const { return script_[next_key_].at_cycles + delay_cycles_; }

  std::vector<ScriptedKey> script_;  // kept sorted by time
  std::size_t next_key_ = 0;
  // How much later than their times the strokes still to come go in: the wait of the last stroke
  // that found the buffer full.
  std::int64_t delay_cycles_ = 0;
  // The time the program last read a stroke, which made room for one held back.
  std::int64_t room_since_cycles_ = 0;
  pc::KeyBuffer* keys_ = nullptr;
  const pc::Display* display_ = nullptr;
  std::int64_t now_ = 0;
  int forced_presents_ = 0;
  std::vector<pc::PlayedTone> played_tones_;
};

}  // namespace host::headless
