// The browser host: the program runs on the page's main thread, and whenever it waits its stack is
// unwound (emscripten's asyncify) so the browser can go on, until a timer or a key of the page
// resumes it. Pictures go to the page's canvas at most once a display refresh, speaker samples
// to the page's audio node; keys come from the page's keyboard events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "hosts/common/display_settings.h"
#include "hosts/common/scaler.h"
#include "hosts/web/web_tones.h"
#include "pc/render.h"

namespace host::web {

// The speaker for the page: the tone schedule's tones go to the page's audio worklet whole, with
// the program's sample clock now, and the worklet sounds them. While no tone is queued nothing is
// handed over, so an idle program costs nothing.
class WebSpeaker {
 public:
  // Hands over the tone queue; false when the page has no audio output.
  bool attach(pc::ToneQueue& tones);
  // Hands the tones queued since the last call to the page; takes those that ended off the queue.
  void feed(std::int64_t now_cycles);
  // When feed has work again (a tone ends), on the host's clock; kForever while none is handed
  // over.
  std::int64_t next_feed_nanos() const;

 private:
  std::optional<ToneSchedule> schedule_;
  std::vector<double> values_;  // the tones for the page, four numbers each
};

// The canvas the module scales the picture to itself, in device pixels; none (0 x 0) when the
// page scales the native picture (on the GPU, or by the browser).
struct WebOutput {
  int width = 0;
  int height = 0;
  host::ScaleMode mode = host::ScaleMode::sharp;
};

class WebHost : public console::Host {
 public:
  explicit WebHost(WebOutput output = {});

  void attach(pc::KeyBuffer& keys) override;
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return start_seconds_; }
  // Yields to the page until the time, a key stroke (when the sleep ends on keys) or the page
  // closing the program, which throws HostStop. Shows due pictures and feeds the speaker on the
  // way.
  void sleep_until(std::int64_t cycles, console::SleepEnd end) override;
  // Remembers the display; it is shown the next time the program waits.
  void present(const pc::Display& display, console::Presentation presentation) override;
  bool attach_tones(pc::ToneQueue& tones) override;

  // A stroke from the page's keyboard.
  void push_key(pc::KeyStroke key);
  // An answer (code page 437 text) typed before the program starts; nothing is shown until the
  // program has read it.
  void type_answer(std::string_view cp437_text) { answer_ = cp437_text; }
  // Shows what the display holds now: the program's last picture after its end.
  void show_last();
  // Pauses or resumes the program's clock: the time in between does not pass for the program.
  // The page holds the program's waits meanwhile.
  void set_paused(bool paused);
  bool paused() const { return paused_since_ms_ >= 0; }
  // The canvas changed size or scaling: the whole picture goes to it again at the next picture.
  void set_output(WebOutput output);

 private:
  std::int64_t elapsed_nanos() const;
  // Shows the picture if one is due (a new display after a refresh, or a blink phase change)
  // and feeds the speaker.
  void step(std::int64_t now_ns);
  // When step has work again; kForever if only the program can make some.
  std::int64_t next_step(std::int64_t now_ns) const;
  void render(std::int64_t now_ns);
  // Scales a changed part of the picture to the canvas and shows it there.
  void show_scaled(const host::Rect& picture_area);

  const double start_ms_;
  double paused_ms_ = 0;         // the time spent paused, before the current pause
  double paused_since_ms_ = -1;  // when the current pause began; negative while running
  const double start_seconds_;
  pc::KeyBuffer* keys_ = nullptr;
  const pc::Display* display_ = nullptr;
  bool changed_ = false;  // presented since the last picture
  bool blinking_ = false;
  std::uint64_t rendered_phase_ = 0;
  std::int64_t last_render_ns_ = 0;
  bool rendered_ = false;
  pc::Picture picture_;
  // The native picture in the canvas's byte order (red, green, blue, alpha): what the page shows or
  // scales, and what the module's scaler scales (it blends byte by byte, whatever their order).
  pc::Picture rgba_;
  WebOutput output_;
  bool output_changed_ = false;
  host::Scaler scaler_;
  std::vector<std::uint32_t> scaled_;  // the canvas's pixels when the module scales, as RGBA bytes
  WebSpeaker speaker_;
  std::string answer_;  // typed at attach; pictures wait until the keyboard buffer empties
};

}  // namespace host::web
