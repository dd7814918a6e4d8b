#include "hosts/web/web_page.h"

#include <emscripten.h>

// The script side. emscripten imports these under names of their own, so they are called only
// through the functions below. (The formatter would break the script inside the macros.)
// clang-format off
EM_JS(void, fendrak_page_show,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module["page"].show(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});

EM_JS(void, fendrak_page_show_scaled,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module["page"].showScaled(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});

// The browser's clock of the day (rather than the C library's, which would bring its time zone
// tables and the C++ library's error categories into the module).
EM_JS(double, fendrak_page_seconds_since_midnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});

EM_JS(int, fendrak_page_audio_rate, (), {
  return Module["page"].audioRate();
});

EM_JS(void, fendrak_page_audio_tones, (const double* tones, int count, double now_sample), {
  Module["page"].audioTones(HEAPF64.subarray(tones >> 3, (tones >> 3) + count * 4), now_sample);
});
// clang-format on

namespace host::web::page {

void show(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  fendrak_page_show(rgba, width, height, x, y, w, h);
}

void show_scaled(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  fendrak_page_show_scaled(rgba, width, height, x, y, w, h);
}

double local_seconds_since_midnight() { return fendrak_page_seconds_since_midnight(); }

int audio_rate() { return fendrak_page_audio_rate(); }

void audio_tones(const double* tones, int count, double now_sample) {
  fendrak_page_audio_tones(tones, count, now_sample);
}

}  // namespace host::web::page
