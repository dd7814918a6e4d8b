// The speaker for the page: the tone schedule's tones go to the page's audio worklet whole, with
// the program's sample clock now, and the worklet sounds them. While no tone is queued nothing is
// handed over, so an idle program costs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/common/audio_output.h"
#include "hosts/web/web_tones.h"

namespace host::web {

class WebSpeaker : public host::AudioOutput {
 public:
  // Takes the tone queue; false when the page has no audio output (yet: it has one only after the
  // first key or click).
  bool attach(pc::ToneQueue& tones) override;
  // The page holds the audio clock, mutes, pauses and records on its own side: nothing to do here.
  void set_clock(std::function<std::int64_t()> /*clock*/) override {}
  void beep() override {}
  void set_muted(bool /*muted*/) override {}
  void set_paused(bool /*paused*/) override {}
  int record_into(SampleTap* /*tap*/) override { return 0; }

  // Hands the tones queued since the last call to the page; takes those that ended off the queue.
  void feed(std::int64_t now_cycles);
  // When feed has work again (a tone ends), on the host's clock; kForever while none is handed
  // over.
  std::int64_t next_feed_nanos() const;

 private:
  std::optional<ToneSchedule> schedule_;
  std::vector<double> values_;  // the tones for the page, four numbers each
};

}  // namespace host::web
