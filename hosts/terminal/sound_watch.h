// The audio output as the terminal host hands it to the program: it passes everything on to the
// device, and notes whether the program's tones play on one. While none do, nothing needs the
// program to keep up with the clock between the pictures the terminal takes: it catches up in
// the round that sends the next one, and so wakes the process no more often than the pictures go.
#pragma once

#include <functional>
#include <utility>

#include "hosts/common/audio_output.h"

namespace host::term {

class SoundWatch : public host::AudioOutput {
 public:
  explicit SoundWatch(host::AudioOutput* device) : device_(device) {}

  // Whether the program's tones play on a device (it attached them, and the device took them).
  bool plays() const { return plays_; }

  bool attach(pc::ToneQueue& tones) override {
    plays_ = device_ != nullptr && device_->attach(tones);
    return plays_;
  }
  void set_clock(std::function<std::int64_t()> clock) override {
    if (device_ != nullptr) {
      device_->set_clock(std::move(clock));
    }
  }
  void beep() override {
    if (device_ != nullptr) {
      device_->beep();
    }
  }
  void set_muted(bool muted) override {
    if (device_ != nullptr) {
      device_->set_muted(muted);
    }
  }
  void set_paused(bool paused) override {
    if (device_ != nullptr) {
      device_->set_paused(paused);
    }
  }
  int record_into(host::SampleTap* tap) override {
    return device_ != nullptr ? device_->record_into(tap) : 0;
  }

 private:
  host::AudioOutput* device_;
  bool plays_ = false;
};

}  // namespace host::term
