/*
 * Gives queued tones spans on the program's clock that never overlap, and hands each over once.
 * ends_ must match the front of the queue entry for entry, as its size is the index of the first
 * new tone.
 */
#include "hosts/web/web_tones.h"

#include <algorithm>

#include "pc/timing.h"

namespace host::web {

ToneSchedule::ToneSchedule(pc::ToneQueue& queue, int sample_rate, std::int64_t lead_cycles)
    : queue_(queue), sample_rate_(sample_rate), lead_cycles_(lead_cycles) {}

const std::vector<ScheduledTone>& ToneSchedule::take(std::int64_t now_cycles) {
  while (!ends_.empty() && ends_.front() <= now_cycles) {
    queue_.pop_front();
    ends_.pop_front();
  }
  taken_.clear();
  while (const std::optional<pc::Tone> tone = queue_.at(ends_.size())) {
    const std::int64_t queued =
        tone->queued_cycles == pc::Tone::kNotTimed ? now_cycles : tone->queued_cycles;
    // last_end_ begins at the lowest value, so the first tone waits only for its lead.
    const std::int64_t start = std::max(queued + lead_cycles_, last_end_);
    last_end_ = start + static_cast<std::int64_t>(tone->units) * pc::kCyclesPerToneUnit;
    ends_.push_back(last_end_);
    taken_.push_back({first_sample_from(start), start, last_end_, tone->divisor});
  }
  return taken_;
}

std::int64_t ToneSchedule::next_end() const { return ends_.empty() ? pc::kForever : ends_.front(); }

std::int64_t ToneSchedule::first_sample_from(std::int64_t cycles) const {
  // ceil(cycles x rate / 1193182), in whole seconds and the rest so that it cannot overflow.
  const std::int64_t seconds = cycles / pc::kPitHz;
  // At 48000 Hz cycle 25 gives 2, rounded up from 1.006: sample 1 stands for cycle 24, before it.
  const std::int64_t rest = cycles % pc::kPitHz;
  return seconds * sample_rate_ + (rest * sample_rate_ + pc::kPitHz - 1) / pc::kPitHz;
}

}  // namespace host::web
