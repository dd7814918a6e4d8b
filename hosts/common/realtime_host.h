// The host side that the program's thread talks to while the host's own thread shows pictures
// and takes input: a monotonic clock, sleeps that end early for a key stroke or for closing, the
// hand-over of the display, key strokes typed before the program attached its buffer, and the
// audio device. The program's thread calls the Host methods; the host's thread calls the rest.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "console/host.h"

namespace console {

// Where a host sounds the speaker's tones (an audio device).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Takes over the tone queue and plays it; false when there is nothing to play on.
  virtual bool attach(ToneQueue& tones) = 0;
  // Muted, the tones go on being played (and taken off the queue) in silence.
  virtual void set_muted(bool /*muted*/) {}
};

class RealtimeHost : public Host {
 public:
  using Clock = std::chrono::steady_clock;

  // wake is called from the program's thread whenever the host's thread has something new to
  // do: a new picture waits, or the program asks for the audio device.
  explicit RealtimeHost(std::function<void()> wake);

  // Program side.
  void attach(KeyBuffer& keys) override;
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return start_seconds_; }
  // Sleeps until the time (never spins); throws HostStop once the host is closing.
  void sleep_until(std::int64_t cycles, SleepEnd end) override;
  // Copies the display for the host's thread; calls that may be skipped are skipped within 5 ms
  // of the last copy. Throws HostStop once the host is closing.
  void present(const Display& display, Presentation presentation) override;

  // Speaker tones go to the audio output when there is one. The host's thread provides it once
  // the first picture is shown (opening a device can take a tenth of a second), or at once when
  // the program asks for it first; until then this waits.
  bool attach_tones(ToneQueue& tones) override;

  // Host side.
  // The program waits for the audio output.
  bool audio_wanted() const { return audio_wanted_; }
  // The audio output, or nullptr when there is none.
  void use_audio(AudioOutput* audio);
  Clock::time_point start() const { return start_; }
  // Nanoseconds since the program started.
  std::int64_t elapsed_nanos() const;
  void push_key(KeyStroke key);
  // Copies the latest display into shown if a new one came since the last call.
  bool take_display(Display& shown);
  // Ends every sleep of the program and makes its next host call throw HostStop.
  void close();

 private:
  void stop_if_closing();

  const std::function<void()> wake_;
  const Clock::time_point start_ = Clock::now();
  double start_seconds_ = 0;

  std::atomic<bool> closing_{false};
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> audio_wanted_{false};

  std::mutex mutex_;                // guards everything below
  std::condition_variable closed_;  // also tells of the audio output being there
  AudioOutput* audio_ = nullptr;
  bool audio_ready_ = false;
  KeyBuffer* keys_ = nullptr;
  std::vector<KeyStroke> early_keys_;  // typed before the program attached its buffer
  Display latest_;
  bool fresh_ = false;
  Clock::time_point last_copy_{};
};

// Copies what the display shows in its current mode (the other modes' memory is left alone, so a
// copy costs only what the picture needs).
void copy_visible(const Display& from, Display& to);

}  // namespace console
