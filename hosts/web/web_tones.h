// The speaker's tones as the page's audio worklet takes them: whole, each with its place on the
// program's clock, so that the worklet makes their square wave itself when the time comes. A
// tone starts a fixed lead after the program queued it (or when the tone before it ends, if that
// is later) and is handed over as soon as it is queued: the page has the lead to pass it on
// before it is due, and a page later still can only delay a tone, never cut it. Tones leave the
// queue as they end on the program's clock. Plain C++, tested natively.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "pc/tone_queue.h"

namespace host::web {

// A tone sounds from start_cycles to end_cycles on the program's clock, first_sample being the
// first sample of the program's sample clock inside it; a divisor below 2 is silent.
struct ScheduledTone {
  std::int64_t first_sample = 0;
  std::int64_t start_cycles = 0;
  std::int64_t end_cycles = 0;
  std::uint32_t divisor = 0;
  friend bool operator==(const ScheduledTone&, const ScheduledTone&) = default;
};

class ToneSchedule {
 public:
  ToneSchedule(pc::ToneQueue& queue, int sample_rate, std::int64_t lead_cycles);

  // Takes the tones that have ended by now off the queue and gives those queued since the last
  // call, in order (valid until the next call).
  const std::vector<ScheduledTone>& take(std::int64_t now_cycles);
  // When the first tone handed over ends (take then has one to remove); kForever with none.
  std::int64_t next_end() const;

  // The program's sample clock: sample n stands for timer cycle floor(n x 1193182 / rate), the
  // first cycle it covers. The first sample that stands for the cycle or a later one.
  std::int64_t first_sample_from(std::int64_t cycles) const;

 private:
  pc::ToneQueue& queue_;
  int sample_rate_;
  std::int64_t lead_cycles_;
  std::deque<std::int64_t> ends_;  // of the tones handed over that are still in the queue
  std::int64_t last_end_ = std::numeric_limits<std::int64_t>::min();
  std::vector<ScheduledTone> taken_;
};

}  // namespace host::web
