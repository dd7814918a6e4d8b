// Sound recordings: 16-bit mono PCM samples streamed into a WAV file, whose header gets its sizes
// when the recording ends. The file appears under its name only once it is complete. A target
// that cannot be gone back into (a pipe) gets the sizes that mean "to the end of the stream".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/capture_file.h"

namespace host {

// The most sample bytes a WAV file holds: its sizes are 32-bit.
inline constexpr std::int64_t kMaxWavDataBytes = 0xFFFFFFFFLL - 44;

class WavRecorder {
 public:
  // Starts writing into the capture's temporary file; a file that did not open gives a recorder
  // that has failed already (finish reports why).
  WavRecorder(CaptureFile file, int sample_rate);
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Appends samples. A failed write (or more samples than a WAV holds) ends the recording at once:
  // its temporary file is removed, the rest is dropped and finish reports the failure.
  void add(const std::int16_t* samples, std::size_t count);
  // Completes the header and gives the file its name; after a failure removes it.
  CaptureResult finish();

  const std::filesystem::path& path() const { return file_.path(); }
  bool failed() const { return !error_.empty(); }
  // Why the recording failed, or empty.
  const std::string& error() const { return error_; }
  std::int64_t samples() const { return samples_; }

 private:
  void write(const void* bytes, std::size_t size);
  void fail(const std::string& why);

  CaptureFile file_;
  int sample_rate_;
  std::int64_t samples_ = 0;
  std::string error_;
  std::vector<std::uint8_t> bytes_;  // the samples of one add as written
};

}  // namespace host
