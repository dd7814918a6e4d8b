// The calls from the host into the page's script (web/page.js), which hands its side to the
// module as Module.page when it loads it.
#pragma once

#include <cstdint>

namespace host::web::page {

// Puts the part x, y, w, h of the picture (width x height pixels, 4 bytes each) on the canvas.
void show(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// Puts the part x, y, w, h of the picture the module scaled (width x height pixels, 4 bytes each)
// on the canvas.
void show_scaled(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// The local time of day, in seconds since midnight (what the PC's clock tick counts from).
double local_seconds_since_midnight();
// The audio output's sample rate, 0 when the page has none.
int audio_rate();
// Hands tones to the audio output, four numbers each (ScheduledTone: its first sample, start and
// end cycle, divisor), with the program's sample clock now; the output sounds them in their time.
void audio_tones(const double* tones, int count, double now_sample);

}  // namespace host::web::page
