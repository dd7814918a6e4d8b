// The program as a fiber that the host's loop steps, on the host's own thread: the program's side
// of the Host boundary. The program's clock moves on only when the program sleeps, as in the
// headless host; the loop sets a horizon (the next moment it shows a picture), and every sleep
// that ends by then passes at once, without a switch. A sleep beyond the horizon (or one that
// waits for a key that is not there) suspends the fiber until the loop resumes it. So the program
// runs ahead of the real clock by less than a display frame, and the picture at each moment is
// the one the headless host shows at the same time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/program.h"
#include "hosts/common/audio_output.h"
#include "hosts/common/fiber.h"

namespace host {

class ProgramFiber : public console::Host {
 public:
  ProgramFiber(console::Program program, double start_seconds_since_midnight);
  // A program that has not ended is stopped first (see stop).
  ~ProgramFiber() override;
  ProgramFiber(const ProgramFiber&) = delete;
  ProgramFiber& operator=(const ProgramFiber&) = delete;

  // Program side.
  void attach(pc::KeyBuffer& keys) override;
  void attach_display(pc::Display& display) override { display_ = &display; }
  std::int64_t now_cycles() override { return now_; }
  double start_seconds_since_midnight() override { return start_seconds_; }
  // Passes at once up to the horizon; beyond it, suspends until the loop resumes the program.
  // Throws HostStop once the program is being stopped.
  void sleep_until(std::int64_t cycles, console::SleepEnd end) override;
  // Nothing to hand over: the loop looks at the display itself whenever the program has run.
  void present(const pc::Display& display, console::Presentation presentation) override;
  // Asks the loop for the audio output (suspending until it has one, or knows there is none).
  bool attach_tones(pc::ToneQueue& tones) override;

  // Loop side.
  // Whether the program goes on once its clock may reach the horizon (in timer cycles): it has not
  // started, its sleep ends by then, or a key it waits for is there.
  bool can_run(std::int64_t horizon_cycles) const;
  // Runs the program until it waits beyond the horizon, waits for the audio output, or ends.
  // now_cycles is the real clock: a key that ends a sleep is seen at that time (or at the
  // program's own time, if that is later).
  void run(std::int64_t horizon_cycles, std::int64_t now_cycles);
  // When the program's sleep ends by itself (timer cycles), kForever when only a key ends it or the
  // program is not asleep.
  std::int64_t wake_cycles() const { return asleep_ ? wake_cycles_ : pc::kForever; }
  bool wants_audio() const { return wants_audio_; }
  // The audio output for the tones (nullptr: none, the tones are timed silently).
  void use_audio(AudioOutput* audio);
  // A stroke for the keyboard buffer; false when the buffer is full and the stroke is lost.
  bool push_key(pc::KeyStroke key);
  // Types an answer (code page 437 text) before the program starts; until the program has read
  // every stroke of it, answer_read() is false and the loop shows no picture.
  void type_answer(std::string_view cp437_text);
  // Whether the answer typed at start, if any, has been read: the keyboard buffer has been empty
  // once since the program started.
  bool answer_read();
  // The program's display, as it is now (nullptr until the program has started). The loop clears
  // its marks of written memory when it has rendered it.
  const pc::Display* display() const { return display_; }
  pc::Display* display() { return display_; }
  // Ends a program that still runs: its next host call (where it is suspended now) throws HostStop
  // and it unwinds to its end.
  void stop();

  bool started() const { return fiber_.started(); }
  bool done() const { return fiber_.finished(); }
  // What the run gave; meaningful once done().
  const console::RunResult& result() const { return result_; }
  // The exit status: 0 after a normal end (or a stop from outside), the error code after an
  // error stop.
  int exit_code() const { return result_.ended ? result_.exit_code : 0; }
  std::size_t stack_used() const { return fiber_.stack_used(); }

 private:
  void suspend();

  console::Program program_;
  const double start_seconds_;
  Fiber fiber_;
  console::RunResult result_;
  std::int64_t now_ = 0;
  std::int64_t horizon_ = 0;
  std::int64_t real_now_ = 0;
  bool asleep_ = false;
  bool wakes_on_key_ = false;
  std::int64_t wake_cycles_ = pc::kForever;
  bool wants_audio_ = false;
  bool audio_known_ = false;
  AudioOutput* audio_ = nullptr;
  bool stopping_ = false;
  pc::KeyBuffer* keys_ = nullptr;
  std::vector<pc::KeyStroke> early_keys_;  // typed before the program attached its buffer
  bool answer_pending_ = false;
  pc::Display* display_ = nullptr;
};

}  // namespace host
