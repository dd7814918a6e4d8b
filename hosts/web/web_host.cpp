#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "hosts/common/clock.h"
#include "hosts/common/geometry.h"
#include "hosts/web/web_page.h"

namespace host::web {
namespace {

// How long after the program queued a tone it starts: the time the page has to hand it to its
// audio worklet before it is due.
constexpr std::int64_t kSpeakerLeadNanos = 50'000'000;

// Each part put on the canvas costs the page a call and the browser a copy of its own, worth
// about as much as some thousand pixels more: parts closer than that go as one.
constexpr long long kPixelsPerShow = 1024;

void show_area(const pc::Picture& rgba, const Rect& area) {
  page::show(reinterpret_cast<const std::uint8_t*>(rgba.pixels.data()), rgba.width, rgba.height,
             area.x, area.y, area.width, area.height);
}

// 0xRRGGBB as the bytes red, green, blue and an opaque alpha, read as a little-endian word.
constexpr std::uint32_t canvas_order(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0x0000FF00u) | ((rgb >> 16) & 0xFFu) | ((rgb & 0xFFu) << 16);
}

// A sleep shorter than this (when no key may end it) yields until the browser's next display
// frame instead: every yield costs the browser a task and the program an unwinding of its stack,
// and the reference PC's pacing sleeps a millisecond at a time. A paced program catches up after
// the longer sleep (it may fall 20 ms behind), so it keeps its speed, and it shows a picture just
// before each frame; so an animation costs one yield a frame.
constexpr std::int64_t kShortestYieldNanos = 10'000'000;

}  // namespace

bool WebSpeaker::attach(pc::ToneQueue& tones) {
  const int rate = page::audio_rate();
  if (rate <= 0) {
    return false;
  }
  schedule_.emplace(tones, rate, host::cycles_from_nanos(kSpeakerLeadNanos));
  return true;
}

void WebSpeaker::feed(std::int64_t now_cycles) {
  if (!schedule_) {
    return;
  }
  const std::vector<ScheduledTone>& tones = schedule_->take(now_cycles);
  if (tones.empty()) {
    return;
  }
  values_.clear();
  for (const ScheduledTone& tone : tones) {
    // Exact as doubles for thousands of years of samples and cycles.
    values_.insert(values_.end(),
                   {static_cast<double>(tone.first_sample), static_cast<double>(tone.start_cycles),
                    static_cast<double>(tone.end_cycles), static_cast<double>(tone.divisor)});
  }
  page::audio_tones(values_.data(), static_cast<int>(tones.size()),
                    static_cast<double>(schedule_->first_sample_from(now_cycles)));
}

std::int64_t WebSpeaker::next_feed_nanos() const {
  const std::int64_t end = schedule_ ? schedule_->next_end() : pc::kForever;
  return end == pc::kForever ? pc::kForever : host::nanos_from_cycles(end);
}

WebHost::WebHost(WebOutput output)
    : start_ms_(emscripten_get_now()),
      start_seconds_(host::local_seconds_since_midnight()),
      output_(output),
      output_changed_(output.width > 0) {}

void WebHost::set_output(WebOutput output) {
  output_ = output;
  output_changed_ = true;
  changed_ = display_ != nullptr;
}

void WebHost::show_scaled(const host::Rect& picture_area) {
  const host::Rect area = scaler_.output_area(picture_area);
  if (area.width <= 0 || area.height <= 0) {
    return;
  }
  scaler_.scale(rgba_, area, scaled_.data(), output_.width);
  // Shrunk on an axis, the scaler sums the three colours and leaves the fourth byte out: the
  // alpha goes back in.
  const host::Rect& box = scaler_.box();
  if (box.width < rgba_.width || box.height < rgba_.height) {
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::uint32_t* row = scaled_.data() + static_cast<std::size_t>(y) * output_.width;
      for (int x = area.x; x < area.x + area.width; ++x) {
        row[x] |= 0xFF000000u;
      }
    }
  }
  page::show_scaled(reinterpret_cast<const std::uint8_t*>(scaled_.data()), output_.width,
                    output_.height, area.x, area.y, area.width, area.height);
}

void WebHost::attach(pc::KeyBuffer& keys) {
  keys_ = &keys;
  for (const char c : answer_) {
    keys.push(pc::char_key(static_cast<std::uint8_t>(c)));
  }
}

std::int64_t WebHost::elapsed_nanos() const {
  const double now = paused_since_ms_ >= 0 ? paused_since_ms_ : emscripten_get_now();
  return static_cast<std::int64_t>((now - start_ms_ - paused_ms_) * 1e6);
}

void WebHost::set_paused(bool paused) {
  if (paused && paused_since_ms_ < 0) {
    paused_since_ms_ = emscripten_get_now();
  } else if (!paused && paused_since_ms_ >= 0) {
    paused_ms_ += emscripten_get_now() - paused_since_ms_;
    paused_since_ms_ = -1;
  }
}

std::int64_t WebHost::now_cycles() { return host::cycles_from_nanos(elapsed_nanos()); }

void WebHost::sleep_until(std::int64_t cycles, console::SleepEnd end) {
  const bool wake_on_key = end == console::SleepEnd::deadline_or_key;
  while (true) {
    const std::int64_t now = elapsed_nanos();
    if (host::cycles_from_nanos(now) >= cycles || (wake_on_key && !keys_->empty())) {
      return;
    }
    step(now);
    const std::int64_t until =
        cycles == pc::kForever ? pc::kForever : host::nanos_from_cycles(cycles);
    if (!wake_on_key && until - now < kShortestYieldNanos) {
      if (!page::wait_frame()) {
        throw console::HostStop{};
      }
      continue;
    }
    const std::int64_t wake = std::min(next_step(now), until);
    const double ms = wake == pc::kForever
                          ? -1.0
                          : static_cast<double>(std::max<std::int64_t>(wake - now, 0)) / 1e6;
    if (!page::wait(ms, wake_on_key)) {
      throw console::HostStop{};
    }
  }
}

void WebHost::present(const pc::Display& display, console::Presentation /*presentation*/) {
  display_ = &display;
  changed_ = true;
}

bool WebHost::attach_tones(pc::ToneQueue& tones) { return speaker_.attach(tones); }

void WebHost::push_key(pc::KeyStroke key) {
  if (keys_ != nullptr) {
    keys_->push(key);
  }
}

void WebHost::show_last() {
  if (display_ != nullptr && changed_) {
    render(elapsed_nanos());
  }
}

void WebHost::step(std::int64_t now_ns) {
  if (!answer_.empty() && keys_ != nullptr && keys_->empty()) {
    answer_.clear();  // read: the pictures from now on are the program's answer to it
  }
  if (display_ != nullptr && answer_.empty()) {
    const bool due =
        changed_ && (!rendered_ || now_ns - last_render_ns_ >= host::frame_nanos(display_->mode));
    const bool blink_due =
        blinking_ &&
        host::refreshes_from_nanos(now_ns) / host::kRefreshesPerBlinkPhase != rendered_phase_;
    if (due || blink_due) {
      render(now_ns);
    }
  }
  speaker_.feed(host::cycles_from_nanos(now_ns));
}

std::int64_t WebHost::next_step(std::int64_t now_ns) const {
  std::int64_t wake = speaker_.next_feed_nanos();
  if (changed_ && display_ != nullptr) {
    wake = std::min(wake, last_render_ns_ + host::frame_nanos(display_->mode));
  } else if (blinking_) {
    wake = std::min(wake, host::next_blink_change(now_ns));
  }
  return wake;
}

void WebHost::render(std::int64_t now_ns) {
  const std::uint64_t refresh = host::refreshes_from_nanos(now_ns);
  const int old_width = picture_.width;
  const int old_height = picture_.height;
  pc::render_into(*display_, refresh, picture_);
  const int width = picture_.width;
  const int height = picture_.height;
  const bool scaling = output_.width > 0 && output_.height > 0;
  const bool resized = width != old_width || height != old_height || output_changed_;
  if (width != old_width || height != old_height) {
    rgba_.width = width;
    rgba_.height = height;
    rgba_.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
  }
  if (scaling && resized) {
    scaled_.assign(static_cast<std::size_t>(output_.width) * output_.height, 0xFF000000u);
    scaler_.configure(
        output_.mode, width, height,
        host::picture_box(output_.mode, width, height, output_.width, output_.height));
    page::show_scaled(reinterpret_cast<const std::uint8_t*>(scaled_.data()), output_.width,
                      output_.height, 0, 0, output_.width, output_.height);  // the black borders
  }
  output_changed_ = false;
  for (int y = 0; y < height; ++y) {
    const pc::Picture::Span span =
        resized ? pc::Picture::Span{0, width - 1} : picture_.changed[static_cast<std::size_t>(y)];
    const std::size_t row = static_cast<std::size_t>(y) * width;
    for (int x = span.left; x <= span.right; ++x) {
      rgba_.pixels[row + x] = canvas_order(picture_.pixels[row + x]);
    }
  }
  // The changed tiles go to the canvas, nearby ones together: changes spread over the picture
  // (lines turning about its centre) leave most of it as it was, and the still parts are
  // neither scaled nor copied again.
  const std::vector<Rect> areas = resized
                                      ? std::vector<Rect>{{0, 0, width, height}}
                                      : join_nearby(changed_tile_areas(picture_), kPixelsPerShow);
  for (const Rect& area : areas) {
    show_area(rgba_, area);
    if (scaling) {
      show_scaled(area);
    }
  }
  changed_ = false;
  blinking_ = host::shows_blinking(*display_);
  rendered_phase_ = refresh / host::kRefreshesPerBlinkPhase;
  last_render_ns_ = now_ns;
  rendered_ = true;
}

}  // namespace host::web
