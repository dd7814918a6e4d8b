// The sound of a headless run: the tones the program played, rendered by the speaker's
// synthesiser as the window's audio device would play them (48 kHz, 16-bit mono).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/tone_player.h"
#include "pc/tone_synth.h"

namespace console {

inline constexpr int kRecordingSampleRate = 48000;

// The samples from the start of the run until end_cycles. Each tone goes to the synthesiser's
// queue just before the first sample at or after its start, so tones that follow one another
// play back to back, and a tone after a silence starts on the first sample of its time. The
// speaker model is the window's (filtered unless asked otherwise).
std::vector<std::int16_t> synthesise(const std::vector<PlayedTone>& tones, std::int64_t end_cycles,
                                     int sample_rate = kRecordingSampleRate,
                                     SpeakerModel speaker = SpeakerModel::filtered);

}  // namespace console
