// The samples an audio output plays, handed from its audio thread to the host's thread for a
// recording: the audio thread puts each buffer in, the host's thread takes what has come.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

class SampleTap {
 public:
  // Audio thread.
  void put(const std::int16_t* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), samples, samples + count);
  }
  // Host's thread: moves what has come into out (which it empties first).
  void take(std::vector<std::int16_t>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(samples_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
};

}  // namespace host
