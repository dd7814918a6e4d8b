// A host whose program can be held: while paused, the program stops at its next call to the host
// and its clock stands still, so it goes on after the pause as if no time had passed. The
// terminal host pauses a program on the user's pause key and while the terminal is too small.
// The program's thread calls the Host methods; any thread may pause, resume and close.
#pragma once

#include <condition_variable>
#include <mutex>

#include "hosts/common/realtime_host.h"

namespace console {

class PausableHost : public Host {
 public:
  explicit PausableHost(RealtimeHost& host) : host_(host) {}

  void attach(KeyBuffer& keys) override;
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return host_.start_seconds_since_midnight(); }
  void sleep_until(std::int64_t cycles, SleepEnd end) override;
  void present(const Display& display, Presentation presentation) override;
  bool attach_tones(ToneQueue& tones) override { return host_.attach_tones(tones); }

  // Holds the program for the given reason (each reason on its own: the program goes on once no
  // reason holds it).
  enum class Reason : std::uint8_t { user = 1, too_small = 2 };
  void hold(Reason reason, bool held);
  bool held(Reason reason) const;
  // Ends every wait, here and in the real-time host.
  void close();

 private:
  // Waits while the program is held; returns the cycles the clock has stood still in all.
  std::int64_t wait_while_held();

  RealtimeHost& host_;
  KeyBuffer* keys_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int reasons_ = 0;
  bool closing_ = false;
  std::int64_t held_since_ = 0;   // real-time host cycles at which the current hold began
  std::int64_t stood_still_ = 0;  // cycles of all holds that ended
};

}  // namespace console
