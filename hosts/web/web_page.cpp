#include "hosts/web/web_page.h"

#include <emscripten.h>

// The script side. emscripten imports these under names of their own, so they are called only
// through the functions below. (The formatter would break the script inside the macros.)
// clang-format off
EM_ASYNC_JS(int, fendrak_page_wait, (double ms, int wake_on_key, int frame), {
  return await Module["page"].wait(ms, wake_on_key !== 0, frame !== 0);
});

EM_JS(void, fendrak_page_show,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module["page"].show(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});

EM_JS(void, fendrak_page_show_scaled,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module["page"].showScaled(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});

EM_JS(int, fendrak_page_audio_rate, (), {
  return Module["page"].audioRate();
});

EM_JS(void, fendrak_page_audio_tones, (const double* tones, int count, double now_sample), {
  Module["page"].audioTones(HEAPF64.subarray(tones >> 3, (tones >> 3) + count * 4), now_sample);
});
// clang-format on

namespace host::web::page {

bool wait(double ms, bool wake_on_key) {
  return fendrak_page_wait(ms, wake_on_key ? 1 : 0, 0) == 0;
}

bool wait_frame() { return fendrak_page_wait(-1, 0, 1) == 0; }

void show(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  fendrak_page_show(rgba, width, height, x, y, w, h);
}

void show_scaled(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  fendrak_page_show_scaled(rgba, width, height, x, y, w, h);
}

int audio_rate() { return fendrak_page_audio_rate(); }

void audio_tones(const double* tones, int count, double now_sample) {
  fendrak_page_audio_tones(tones, count, now_sample);
}

}  // namespace host::web::page
