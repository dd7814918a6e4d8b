// Speaker tones: play_tone appends to the tone queue, which plays beside the program, and the end
// of a program waits until the queue has played out.
#include "console/console.h"
#include "console/detail/machine.h"

namespace console {
namespace {

void attach_tones(Machine& m) {
  if (!m.tones_attached) {
    m.tones_attached = true;
    m.host_plays_tones = m.host->attach_tones(m.tones);
  }
}

// Brings the silent player up to the host's clock; a host that sounds the tones plays them itself.
void catch_up(Machine& m) {
  if (!m.host_plays_tones) {
    m.silent_player.advance_to(m.host->now_cycles(),
                               [&m](const pc::PlayedTone& tone) { m.host->tone_started(tone); });
  }
}

// Waits until fewer than `count` tones are queued. The silent player's next change is known
// exactly; a host's player is looked at again after every tone unit.
void wait_for_fewer_tones(Machine& m, std::size_t count) {
  while (true) {
    catch_up(m);
    if (m.tones.size() < count) {
      return;
    }
    present(m, Presentation::now);
    const std::int64_t wake = m.host_plays_tones ? m.host->now_cycles() + pc::kCyclesPerToneUnit
                                                 : m.silent_player.current_end();
    m.host->sleep_until(wake, SleepEnd::deadline);
  }
}

}  // namespace

void play_tone(int frequency_hz, double duration_ticks) {
  Machine& m = enter();
  if (frequency_hz < 37) {
    error_stop(5);
  }
  attach_tones(m);
  pc::Tone tone = pc::make_tone(frequency_hz, duration_ticks);
  wait_for_fewer_tones(m, pc::ToneQueue::kCapacity);
  // The moment it is queued: a host that sounds the tones starts it that long after it starts
  // others, whenever its audio thread comes to it.
  tone.queued_cycles = m.host->now_cycles();
  m.tones.try_push(tone);
  // A tone queued to a silent speaker starts now.
  catch_up(m);
}

void drain_tones(Machine& m) {
  if (m.tones_attached) {
    wait_for_fewer_tones(m, 1);
  }
}

}  // namespace console
