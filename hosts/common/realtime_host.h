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
#include "hosts/common/sample_tap.h"

namespace console {

// Where a host sounds the speaker's tones (an audio device).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Takes over the tone queue and plays it; false when there is nothing to play on.
  virtual bool attach(ToneQueue& tones) = 0;
  // Sounds the short warning beep of a full keyboard buffer over whatever plays.
  virtual void beep() = 0;
  // Silences the output (the speaker goes on playing, unheard) or makes it heard again.
  virtual void set_muted(bool muted) = 0;
  // Holds the output where it is while the program's clock stands still, or lets it go on.
  virtual void set_paused(bool paused) = 0;
  // From now on, every sample the speaker gives goes to the tap as well (before mute and volume);
  // nullptr ends that. Returns the sample rate, or 0 when there is nothing playing to record.
  virtual int record_into(SampleTap* tap) = 0;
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
  // The program's clock: nanoseconds since it started, less the time it was paused.
  std::int64_t elapsed_nanos() const;
  // Holds the program for a reason, or lets go: while any reason holds it, its clock stands still
  // and its sleeps go on, so once let go it resumes exactly where it was. Each reason counts on
  // its own (the user's pause key; a terminal too small to draw in).
  enum class HoldReason : std::uint8_t { user = 1, too_small = 2 };
  void hold(HoldReason reason, bool held);
  bool held(HoldReason reason) const;
  bool paused() const;
  void pause() { hold(HoldReason::user, true); }
  void resume() { hold(HoldReason::user, false); }
  void push_key(KeyStroke key);
  // Copies the latest display into shown if a new one came since the last call.
  bool take_display(Display& shown);
  // Ends every sleep of the program and makes its next host call throw HostStop.
  void close();

 private:
  void stop_if_closing();
  std::int64_t real_nanos() const;
  // The moment the program's clock shows the given time, if it is not paused before.
  Clock::time_point real_time_of(std::int64_t program_nanos) const;

  const std::function<void()> wake_;
  const Clock::time_point start_ = Clock::now();
  double start_seconds_ = 0;

  std::atomic<bool> closing_{false};
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> audio_wanted_{false};

  mutable std::mutex clock_mutex_;  // guards the pause records
  std::int64_t paused_total_ = 0;   // nanoseconds paused before, in all
  std::int64_t paused_since_ = -1;  // real nanoseconds at which the pause began, or -1
  int hold_reasons_ = 0;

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
