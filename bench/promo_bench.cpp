// Cost of the advertisement screen's drawing on the headless host: one animation frame (ten bars,
// the strip, the climbing line and 128 diagonals) and one text page, both drawn through the
// console operations into the 640x200 screen; and the picture the window host makes of it.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "promo/animation.h"
#include "promo/colour_text.h"
#include "promo/text_table.h"
#include "testing/console_state.h"

namespace {

// A console in 640x200, outside any program run, for drawing in a loop.
void start_640x200(host::headless::HeadlessHost& host) {
  ::testing::start_console(host);
  console::set_screen_mode(8);
}

void BM_AnimationFrame(benchmark::State& state) {
  host::headless::HeadlessHost host;
  start_640x200(host);
  promo::Animation animation;
  animation.bar_colours = promo::kBarColours;
  for (auto _ : state) {
    promo::draw_animation_frame(animation);
    benchmark::DoNotOptimize(::testing::console_display().pixels.data());
  }
}
BENCHMARK(BM_AnimationFrame);

void BM_TextPage(benchmark::State& state) {
  host::headless::HeadlessHost host;
  start_640x200(host);
  const std::vector<console::Text> table = promo::make_text_table();
  std::int16_t page_top = 0;
  for (auto _ : state) {
    promo::draw_text_page(table, promo::kLastIndex, page_top);
    page_top = static_cast<std::int16_t>(page_top == 32 ? 0 : page_top + 16);
    benchmark::DoNotOptimize(::testing::console_display().pixels.data());
  }
}
BENCHMARK(BM_TextPage);

void BM_Render640x200(benchmark::State& state) {
  host::headless::HeadlessHost host;
  start_640x200(host);
  promo::Animation animation;
  animation.bar_colours = promo::kBarColours;
  promo::draw_animation_frame(animation);
  pc::Picture picture;
  for (auto _ : state) {
    pc::render_into(::testing::console_display(), 0, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_Render640x200);

}  // namespace
