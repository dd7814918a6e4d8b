// The host side that the program's thread talks to while the host's own thread shows pictures
// and takes input: a monotonic clock, sleeps that end early for a key stroke or for closing, the
// hand-over of the display, key strokes typed before the program attached its buffer, and the
// audio device. The program's thread calls the Host methods; the host's thread calls the rest.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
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
  // The program's clock in timer cycles, which the output starts tones by (read on its audio
  // thread); the host sets it when it takes the output.
  virtual void set_clock(std::function<std::int64_t()> clock) = 0;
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

  // wake is called from the program's thread when the program asks for the audio device. New
  // pictures wake nobody: the host's thread looks for them at its own times (see
  // program_asleep_until and wait_for_picture).
  explicit RealtimeHost(std::function<void()> wake);

  // Program side.
  void attach(KeyBuffer& keys) override;
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return start_seconds_; }
  // Sleeps until the time (never spins); throws HostStop once the host is closing.
  void sleep_until(std::int64_t cycles, SleepEnd end) override;
  // Copies the display for the host's thread when it differs from the last copy. Calls that may
  // be skipped copy only within a few milliseconds before the host's next look, once there; one
  // not copied then is copied before the program sleeps into that look. Throws HostStop once the
  // host is closing.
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
  // its own (the user's pause key; a terminal too small to draw in; the process stopped by job
  // control).
  enum class HoldReason : std::uint8_t { user = 1, too_small = 2, suspended = 4 };
  void hold(HoldReason reason, bool held);
  bool held(HoldReason reason) const;
  bool paused() const;
  void pause() { hold(HoldReason::user, true); }
  void resume() { hold(HoldReason::user, false); }
  void push_key(KeyStroke key);
  // Copies the latest display into shown if a new one came since the last call (shown is the
  // display given to the last call, so only what changed since is copied). When changed is
  // given, marks in it the blocks of the visible memory that were copied (all of them when
  // everything was), one entry a block of kDisplayBlockBytes.
  bool take_display(Display& shown, std::vector<std::uint8_t>* changed = nullptr);
  // When the host's thread looks for a picture next (nanoseconds since start; kNever when only a
  // key or the program's end wakes it). Pictures that may be skipped are copied only shortly
  // before that, once: a copy made earlier would be overwritten unseen.
  void set_next_look(std::int64_t nanos) { next_look_ = nanos; }
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  // Until when the program sleeps, in nanoseconds since start: kProgramAwake while it runs,
  // kProgramAsleep while it waits for a key (or the audio device) without a deadline. It cannot
  // present a new picture before then, unless the host gives it a key. Read it before
  // take_display: a picture presented before the sleep began is then in the hand-over already.
  std::int64_t program_asleep_until() const { return asleep_until_; }
  static constexpr std::int64_t kProgramAwake = -1;
  static constexpr std::int64_t kProgramAsleep = std::numeric_limits<std::int64_t>::max();
  // Waits until a new picture waits to be taken, the time (nanoseconds since start) has come or
  // the host is closing; true when a picture waits.
  bool wait_for_picture(std::int64_t until_nanos);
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

  void set_asleep_until(std::int64_t nanos, bool ends_on_key);
  // Program side: where the copy window of the host's next look begins; copying a display for
  // the host; copying a deferred one before a sleep that ends at sleep_end (nanoseconds).
  std::int64_t look_window() const;
  void copy(const Display& display, std::int64_t now_nanos);
  void copy_deferred(std::int64_t sleep_end);

  std::atomic<bool> closing_{false};
  std::atomic<bool> audio_wanted_{false};
  std::atomic<std::int64_t> asleep_until_{kProgramAwake};
  std::atomic<std::int64_t> next_look_{0};
  // Program side only: the display of a present not copied yet, when the last copy was made
  // (nanoseconds), and whether one was.
  const Display* deferred_ = nullptr;
  std::int64_t last_copy_ = std::numeric_limits<std::int64_t>::min();
  bool have_latest_ = false;
  std::atomic<bool> sleep_ends_on_key_{false};

  mutable std::mutex clock_mutex_;  // guards the pause records
  std::int64_t paused_total_ = 0;   // nanoseconds paused before, in all
  std::int64_t paused_since_ = -1;  // real nanoseconds at which the pause began, or -1
  int hold_reasons_ = 0;

  std::mutex mutex_;                // guards everything below
  std::condition_variable closed_;  // also tells of the audio output being there
  std::condition_variable presented_;
  AudioOutput* audio_ = nullptr;
  bool audio_ready_ = false;
  KeyBuffer* keys_ = nullptr;
  std::vector<KeyStroke> early_keys_;  // typed before the program attached its buffer
  Display latest_;
  bool fresh_ = false;
  bool host_waits_ = false;  // the host's thread waits in wait_for_picture
  // The blocks of the visible memory that changed since the host took the display last, unless
  // a change of mode between makes it take everything.
  std::vector<std::uint8_t> changed_blocks_;
  bool full_take_ = true;
};

// Copies what the display shows in its current mode (the other modes' memory is left alone, so a
// copy costs only what the picture needs).
void copy_visible(const Display& from, Display& to);
// The same, copying only the blocks of kDisplayBlockBytes that differ (and marking them in marks,
// one entry a block, when given); true when anything that shows differed.
bool update_visible(const Display& from, Display& to, std::vector<std::uint8_t>* marks = nullptr);

}  // namespace console
