#include "hosts/web/web_speaker.h"

#include "hosts/common/clock.h"
#include "hosts/web/web_page.h"

namespace host::web {
namespace {

// How long after the program queued a tone it starts: the time the page has to hand it to its
// audio worklet before it is due.
constexpr std::int64_t kSpeakerLeadNanos = 50'000'000;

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

}  // namespace host::web
