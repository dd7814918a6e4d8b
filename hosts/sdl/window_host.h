// The host side that the program's thread talks to while the main thread runs the window: the
// clock, sleeps that end early for a key stroke or for closing, and the hand-over of the display.
// The program's thread calls the Host methods; the main thread calls the rest.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "console/host.h"
#include "hosts/sdl/audio.h"

namespace console {

class WindowHost : public Host {
 public:
  using Clock = std::chrono::steady_clock;

  // wake_event is an SDL user event type, pushed to wake the main thread when a new picture
  // waits.
  explicit WindowHost(Uint32 wake_event);

  // Program side.
  void attach(KeyBuffer& keys) override;
  std::int64_t now_cycles() override;
  double start_seconds_since_midnight() override { return start_seconds_; }
  // Sleeps until the time (never spins); throws HostStop once the window is closing.
  void sleep_until(std::int64_t cycles, bool wake_on_key) override;
  // Copies the display for the main thread; unforced calls within 5 ms of the last copy are
  // skipped. Throws HostStop once the window is closing.
  void present(const Display& display, bool force) override;

  // Speaker tones go to the audio device when one is open. The main thread opens it once the
  // first picture is shown (opening can take a tenth of a second), or at once when the program
  // asks for it first; until then this waits.
  bool attach_tones(ToneQueue& tones) override;

  // Main side.
  // The program waits for the audio device.
  bool audio_wanted() const { return audio_wanted_; }
  // The audio device, or nullptr when there is none.
  void use_audio(SdlAudio* audio);
  Clock::time_point start() const { return start_; }
  void push_key(KeyStroke key);
  // Copies the latest display into shown if a new one came since the last call.
  bool take_display(Display& shown);
  // Ends every sleep of the program and makes its next host call throw HostStop.
  void close();

 private:
  void stop_if_closing();

  const Uint32 wake_event_;
  const Clock::time_point start_ = Clock::now();
  double start_seconds_ = 0;

  std::atomic<bool> closing_{false};
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> audio_wanted_{false};

  std::mutex mutex_;                // guards everything below
  std::condition_variable closed_;  // also tells of the audio device being there
  SdlAudio* audio_ = nullptr;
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
