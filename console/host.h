// The boundary between the console layer and the outside: a host tells the time, sleeps, shows
// the picture and delivers key strokes. The window host is what users run; the headless host (with
// virtual time and scripted keys) is what tests and benchmarks run.
#pragma once

#include <cstdint>

#include "pc/display.h"
#include "pc/keyboard_buffer.h"
#include "pc/timing.h"

namespace pc {
class ToneQueue;
struct PlayedTone;
}  // namespace pc

namespace console {

// How urgently a picture must be shown: `now` when the program is about to wait, so the picture
// must be on the screen; `when_due` while a loop runs, which a host may skip when it comes too
// soon after another.
enum class Presentation : std::uint8_t { when_due, now };
// What ends a sleep: only its deadline, or also a key stroke that waits in the buffer.
enum class SleepEnd : std::uint8_t { deadline, deadline_or_key };

class Host {
 public:
  virtual ~Host() = default;

  // Called once before the program starts, after attach_display; key strokes go into this buffer.
  virtual void attach(pc::KeyBuffer& keys) = 0;
  // Called once before the program starts: the display the program draws on. It stays where it is
  // until the next program run starts, so the final picture can be looked at after the run.
  virtual void attach_display(pc::Display& /*display*/) {}
  // Monotonic time since the program started.
  virtual std::int64_t now_cycles() = 0;
  // Seconds since midnight when the program started (the clock tick counts from midnight).
  virtual double start_seconds_since_midnight() = 0;
  // Blocks until the given time, or earlier once a key stroke waits if the sleep ends on keys.
  virtual void sleep_until(std::int64_t cycles, SleepEnd end) = 0;
  // The display may have changed.
  virtual void present(const pc::Display& display, Presentation presentation) = 0;

  // Speaker tones. The console hands over its tone queue before the first tone is queued. A host
  // that sounds the tones takes each one off the queue when it has played (from its own thread)
  // and returns true. The default returns false: the console then plays the queue silently by
  // the host's clock and reports every tone as it starts through tone_started.
  virtual bool attach_tones(pc::ToneQueue& /*tones*/) { return false; }
  virtual void tone_started(const pc::PlayedTone& /*tone*/) {}
};

// Thrown by a host to stop the program from the inside (window closed, test budget used up).
struct HostStop {};

}  // namespace console
