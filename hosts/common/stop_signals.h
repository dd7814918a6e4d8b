// Signals as a request to stop: while an object of this class lives, every signal whose default
// action ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, the
// real-time signals, ...) is passed to a callback on an ordinary thread of its own (where it may
// lock and wake the host), instead of killing the process. The signals that mean a fault (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) are not among them, nor SIGXFSZ, which stays ignored (a write
// beyond the file size limit fails with EFBIG). A signal that was ignored or handled by someone
// else when the object was made is left as it was: `nohup` keeps the process alive on a hangup.
// The exit status a host gives after such a stop is 128 + the signal's number, as shells report a
// process killed by it.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

namespace host {

class StopSignals {
 public:
  explicit StopSignals(std::function<void(int signal)> on_signal);
  // Puts the previous actions back; after a stop the signals are ignored instead, for the little
  // time the process has left (a second hangup must not kill it while it finishes its files).
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, or 0, from the moment its handler ran (the callback may come a
  // little later). One object at a time in a process.
  int received() const;
  // A descriptor that becomes readable at the first stop signal and stays so, for a wait that
  // must end when a stop is pending (poll() on it); -1 when the signals have no handler.
  int pending_fd() const { return pending_[0]; }
  // Whether the signal has this object's handler.
  bool handles(int signal) const;

 private:
  struct Handled {
    int signal;
    struct sigaction previous;
  };
  void watch();

  std::function<void(int)> on_signal_;
  int pipe_[2] = {-1, -1};
  int pending_[2] = {-1, -1};
  std::vector<Handled> handled_;
  std::thread watcher_;
};

// The exit status after a stop by a signal.
constexpr int signal_exit_status(int signal) { return 128 + signal; }

// For the rest of the process, a write to a pipe or socket whose other end is closed fails with
// EPIPE instead of killing the process with SIGPIPE, so that the loss goes the way of any other
// failed write (a display server that went away: its one line and status 1). A SIGPIPE sent by
// another process is a stop signal all the same while a StopSignals lives, unless SIGPIPE was
// ignored when this was called. Called once at start, before any host runs.
void ignore_broken_pipes();

}  // namespace host
