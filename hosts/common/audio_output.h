// Where a real-time host sounds the speaker's tones (an audio device).
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/common/sample_tap.h"
#include "pc/tone_queue.h"

namespace host {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Takes over the tone queue and plays it; false when there is nothing to play on.
  virtual bool attach(pc::ToneQueue& tones) = 0;
  // The program's clock in timer cycles, which the output starts tones by (read on its audio
  // thread); the host sets it when it takes the output.
  virtual void set_clock(std::function<std::int64_t()> clock) = 0;
  // Sounds the short warning beep of a full keyboard buffer over whatever plays.
  virtual void beep() = 0;
  // Silences the output (the speaker goes on playing, unheard) or makes it heard again.
  virtual void set_muted(bool muted) = 0;
  // Holds the output where it is while the program's clock stands still, or lets it go on.
  virtual void set_paused(bool paused) = 0;
  // From now on, every sample the speaker gives goes to the tap as well (before mute and volume);
  // nullptr ends that. Returns the sample rate, or 0 when there is nothing playing to record.
  virtual int record_into(SampleTap* tap) = 0;
};

}  // namespace host
