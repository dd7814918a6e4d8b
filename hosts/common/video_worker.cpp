#include "hosts/common/video_worker.h"

#include <algorithm>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace host {
namespace {

// Marks in `into` every change that `from` marks too: a merged picture's marks cover both.
void merge_marks(pc::Picture& into, const pc::Picture& from) {
  if (into.changed.size() != from.changed.size() ||
      into.changed_tiles.size() != from.changed_tiles.size() || into.width != from.width ||
      into.height != from.height) {
    into.changed.clear();  // marks that do not fit: compared in full
    into.changed_tiles.clear();
    return;
  }
  for (std::size_t row = 0; row < into.changed.size(); ++row) {
    pc::Picture::Span& a = into.changed[row];
    const pc::Picture::Span& b = from.changed[row];
    if (b.left <= b.right) {
      a = a.left <= a.right
              ? pc::Picture::Span{std::min(a.left, b.left), std::max(a.right, b.right)}
              : b;
    }
  }
  for (std::size_t tile = 0; tile < into.changed_tiles.size(); ++tile) {
    into.changed_tiles[tile] = into.changed_tiles[tile] | from.changed_tiles[tile];
  }
}

// Whether a picture's marks fit its size.
bool marked(const pc::Picture& picture) {
  return picture.changed.size() == static_cast<std::size_t>(picture.height) &&
         picture.changed_tiles.size() ==
             static_cast<std::size_t>(picture.tiles_across() * picture.tiles_down());
}

// Copies the pixels that `marks` marks changed from one picture into another of its size.
void copy_marked(const pc::Picture& marks, const pc::Picture& from, pc::Picture& to) {
  for (int row = 0; row < from.height; ++row) {
    const pc::Picture::Span span = marks.changed[static_cast<std::size_t>(row)];
    const int left = std::max(span.left, 0);
    const int right = std::min(span.right, from.width - 1);
    if (left <= right) {
      const auto at = static_cast<std::ptrdiff_t>(row) * from.width + left;
      std::copy(from.pixels.begin() + at, from.pixels.begin() + at + (right - left + 1),
                to.pixels.begin() + at);
    }
  }
}

}  // namespace

VideoWorker::VideoWorker(CaptureFile file, const VideoSettings& settings, int sample_rate)
    : path_(file.path()), settings_(settings), sample_rate_(sample_rate), file_(std::move(file)) {
  thread_ = std::thread([this] { run(); });
}

VideoWorker::~VideoWorker() {
  if (thread_.joinable()) {
    finish(end_cycles_);
  }
}

void VideoWorker::add_picture(const pc::Picture& picture, std::int64_t cycles) {
  std::lock_guard lock(mutex_);
  // A picture marked against the one given before travels as its changed pixels alone; the first,
  // one of a new size and one without marks, whole.
  const bool whole =
      !marked(picture) || picture.width != given_width_ || picture.height != given_height_;
  given_width_ = picture.width;
  given_height_ = picture.height;
  if (pictures_.size() >= kMaxWaitingPictures) {
    Timed& last = pictures_.back();
    last.whole = last.whole || whole;
    merge_marks(last.picture, picture);
    last.picture.width = picture.width;
    last.picture.height = picture.height;
    if (last.whole) {
      last.picture.pixels.assign(picture.pixels.begin(), picture.pixels.end());
    } else {
      // What either marks is copied from the newer picture, which holds the older one's
      // changes too unless it changed them again.
      copy_marked(last.picture, picture, last.picture);
    }
    last.cycles = cycles;
    ++merged_;
    return;
  }
  Timed timed;
  if (!spare_.empty()) {
    timed = std::move(spare_.back());
    spare_.pop_back();
  }
  timed.whole = whole;
  timed.picture.width = picture.width;
  timed.picture.height = picture.height;
  timed.picture.changed.assign(picture.changed.begin(), picture.changed.end());
  timed.picture.changed_tiles.assign(picture.changed_tiles.begin(), picture.changed_tiles.end());
  if (whole) {
    timed.picture.pixels.assign(picture.pixels.begin(), picture.pixels.end());
  } else {
    timed.picture.pixels.resize(picture.pixels.size());
    copy_marked(picture, picture, timed.picture);
  }
  timed.cycles = cycles;
  pictures_.push_back(std::move(timed));
  wake_.notify_one();
}

void VideoWorker::add_samples(const std::int16_t* samples, std::size_t count) {
  std::lock_guard lock(mutex_);
  samples_.insert(samples_.end(), samples, samples + count);
  wake_.notify_one();
}

void VideoWorker::run() {
#ifdef __linux__
  // The encoder gives way to the window's thread and the sound's: when the machine is busy a
  // frame of the clip waits, never a frame of the window. (Linux gives each thread a nice value
  // of its own; a failure leaves the thread as it was.)
  const auto self = static_cast<id_t>(::gettid());
  ::setpriority(PRIO_PROCESS, self, std::min(::getpriority(PRIO_PROCESS, self) + kNicer, 19));
#endif
  VideoRecorder recorder(std::move(file_), settings_,
                         sample_rate_ > 0 ? sample_rate_ : kVideoSampleRate);
  std::vector<std::int16_t> samples;
  std::vector<Timed> batch;
  pc::Picture shown;  // the picture as the encoder was last given it
  std::unique_lock lock(mutex_);
  for (;;) {
    // Pictures are encoded a few at a time, one after another while the encoder's pictures are
    // still in the processor's caches, rather than each on its own after the window's work
    // and everyone else's has pushed them out. A screen that stands still sends few pictures:
    // those waiting go on after a while anyway.
    wake_.wait_for(lock, kLongestWait, [&] {
      return finishing_ || pictures_.size() >= kBatch || samples_.size() >= kSampleBatch;
    });
    if (!finishing_ && pictures_.empty() && samples_.empty()) {
      continue;
    }
    const bool last = finishing_;
    while (!pictures_.empty()) {
      batch.push_back(std::move(pictures_.front()));
      pictures_.pop_front();
    }
    samples.swap(samples_);
    samples_.clear();
    lock.unlock();
    for (const Timed& next : batch) {
      // The picture as a whole again: the last one with this one's changes.
      if (next.whole) {
        shown.pixels.assign(next.picture.pixels.begin(), next.picture.pixels.end());
      } else {
        copy_marked(next.picture, next.picture, shown);
      }
      shown.width = next.picture.width;
      shown.height = next.picture.height;
      shown.changed.assign(next.picture.changed.begin(), next.picture.changed.end());
      shown.changed_tiles.assign(next.picture.changed_tiles.begin(),
                                 next.picture.changed_tiles.end());
      recorder.add_picture(shown, next.cycles);
    }
    recorder.add_samples(samples.data(), samples.size());
    lock.lock();
    for (Timed& next : batch) {
      spare_.push_back(std::move(next));
    }
    batch.clear();
    if (recorder.failed() && failure_.empty()) {
      failure_ = recorder.error();
    }
    if (last) {
      lock.unlock();
      CaptureResult result = recorder.finish(end_cycles_);
      lock.lock();
      result_ = std::move(result);
      return;
    }
  }
}

CaptureResult VideoWorker::finish(std::int64_t end_cycles) {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    end_cycles_ = end_cycles;
    wake_.notify_one();
  }
  thread_.join();
  std::lock_guard lock(mutex_);
  return result_.value_or(CaptureResult{{}, path_.string() + ": not recorded"});
}

std::string VideoWorker::take_failure() {
  std::lock_guard lock(mutex_);
  if (failure_.empty() || failure_taken_) {
    return {};
  }
  failure_taken_ = true;
  return failure_;
}

std::int64_t VideoWorker::merged() const {
  std::lock_guard lock(mutex_);
  return merged_;
}

}  // namespace host
