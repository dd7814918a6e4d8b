// SIGTERM, SIGINT and SIGHUP as a request to stop: while an object of this class lives, each of
// these signals is passed to a callback on an ordinary thread of its own (where it may lock and
// wake the host), instead of killing the process. The exit status a host gives after such a stop
// is 128 + the signal's number, as shells report a process killed by it.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace console {

class StopSignals {
 public:
  explicit StopSignals(std::function<void(int signal)> on_signal);
  // Puts the previous handlers back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, or 0.
  int received() const { return received_; }

 private:
  void watch();

  std::function<void(int)> on_signal_;
  std::atomic<int> received_{0};
  int pipe_[2] = {-1, -1};
  struct sigaction previous_[3] = {};
  std::thread watcher_;
};

// The exit status after a stop by a signal.
constexpr int signal_exit_status(int signal) { return 128 + signal; }

// For the rest of the process, a write to a pipe or socket whose other end is closed fails with
// EPIPE instead of killing the process with SIGPIPE, so that the loss goes the way of any other
// failed write (a display server that went away: its one line and status 1). Called once at start,
// before any host runs.
void ignore_broken_pipes();

}  // namespace console
