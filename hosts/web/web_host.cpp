/*
 * Runs one program in rounds against the page's clock less the time paused. Strokes wait in keys_
 * until round hands them to the loop, which steps the program; the speaker is fed before and
 * after. Each round ends by storing when the next is due, which next_round_ms turns into a delay.
 */
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "hosts/common/clock.h"
#include "hosts/web/web_page.h"

namespace host::web {

WebRun::WebRun(console::Program program, std::string_view answer, WebOutput output)
    : start_ms_(emscripten_get_now()),
      screen_(output),
      program_(std::move(program), page::local_seconds_since_midnight()),
      loop_(program_, [this](const pc::Picture& picture) { screen_.show(picture); }) {
  program_.type_answer(answer);
  program_.use_audio(&speaker_);
}

std::int64_t WebRun::elapsed_nanos() const {
  // During a pause its start stands in for now, so time holds still: started at 1000 ms and paused
  // at 1500 after 200 ms of earlier pauses, it stays at 300 ms.
  const double now = paused_since_ms_ >= 0 ? paused_since_ms_ : emscripten_get_now();
  return static_cast<std::int64_t>((now - start_ms_ - paused_ms_) * 1e6);
}

void WebRun::set_paused(bool paused) {
  if (paused && paused_since_ms_ < 0) {
    paused_since_ms_ = emscripten_get_now();
  } else if (!paused && paused_since_ms_ >= 0) {
    paused_ms_ += emscripten_get_now() - paused_since_ms_;
    paused_since_ms_ = -1;
  }
}

void WebRun::set_output(WebOutput output) {
  screen_.set_output(output);
  loop_.redraw();
}

void WebRun::push_key(pc::KeyStroke key) {
  if (!paused()) {
    keys_.push_back(key);
  }
}

void WebRun::round() {
  const std::int64_t now = elapsed_nanos();
  // Tones that ended make room in the queue before the program goes on.
  speaker_.feed(host::cycles_from_nanos(now));
  for (const pc::KeyStroke key : std::exchange(keys_, {})) {
    loop_.push_key(key, now);  // a stroke for a full buffer is lost, as on the PC
  }
  next_round_ = loop_.step(now);
  if (program_.done()) {
    loop_.show_last(now);
    next_round_ = host::FrameLoop::kNoDeadline;
  }
  speaker_.feed(host::cycles_from_nanos(now));
  const std::int64_t feed = speaker_.next_feed_nanos();
  // Tones may need a round before the loop does. kNoDeadline is tested apart because it marks the
  // lack of a time.
  if (feed != pc::kForever && !program_.done() &&
      (next_round_ == host::FrameLoop::kNoDeadline || feed < next_round_)) {
    next_round_ = feed;
  }
}

double WebRun::next_round_ms() const {
  if (next_round_ == host::FrameLoop::kNoDeadline || paused()) {
    return -1;
  }
  // An overdue round gives 0, since a negative result means that none is due.
  return static_cast<double>(std::max<std::int64_t>(next_round_ - elapsed_nanos(), 0)) / 1e6;
}

void WebRun::stop() { program_.stop(); }

}  // namespace host::web
