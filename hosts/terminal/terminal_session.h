// The terminal a program runs in: its modes saved and set raw, the alternate screen entered, and
// everything put back as it was when the session ends, however it ends (a normal end, an error
// stop, a stop signal, a fatal signal, a failed write), and for the time the program is
// suspended. Also the terminal's size and the window-size signal.
#pragma once

#include <termios.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/terminal/fatal_signals.h"

namespace host::term {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class TerminalSession {
 public:
  // Takes over the terminal on the two descriptors; on failure says why in error and leaves the
  // terminal as it was.
  TerminalSession(int input_fd, int output_fd);
  ~TerminalSession() { restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Writes all bytes (waiting while the terminal is slow); false once a write failed, after which
  // nothing more is written, and false when a stop is pending and the terminal takes no more
  // for now: the rest is dropped rather than waited for.
  bool write_all(std::string_view bytes);
  bool failed() const { return failed_; }
  // What the failed write said.
  const std::string& write_error() const { return write_error_; }
  // Whether the terminal hung up (its writes fail with EIO): the end of a hangup, not a fault.
  bool hung_up() const { return hung_up_; }
  // A descriptor that becomes readable when a stop is pending (StopSignals::pending_fd): from
  // then on no write waits for the terminal.
  void give_up_writes_on(int stop_fd) { stop_fd_ = stop_fd; }
  bool stop_pending() const;
  int stop_fd() const { return stop_fd_; }

  TerminalSize size() const;
  int input_fd() const { return input_; }

  // The byte that the terminal's own suspend key sends (Ctrl+Z as a rule), or -1 when the
  // terminal had no such key: its signal keys were off, or its suspend character unset.
  int suspend_byte() const;

  // Bytes sent before the modes are put back (deleting images the terminal keeps, say), on every
  // way the terminal is given back.
  void set_farewell(std::string bytes);
  // Gives the terminal back as restore does, for a while (the program is suspended).
  void release();
  // Takes the terminal again after release: raw modes, the alternate screen, a blank screen.
  void retake();
  // Puts the terminal back: colours reset, cursor visible in its usual shape, the title from
  // before, the alternate screen left, the modes as they were. Runs once; later calls do nothing.
  void restore();

 private:
  std::string leave_bytes() const;

  int input_;
  int output_;
  std::string error_;
  bool active_ = false;
  bool released_ = false;
  bool failed_ = false;
  bool hung_up_ = false;
  bool cut_off_ = false;  // a write was given up halfway through its bytes
  int stop_fd_ = -1;
  int saved_flags_ = -1;  // the output's file status flags from before (it is made non-blocking)
  std::string write_error_;
  std::string farewell_;
  termios saved_{};
  termios raw_{};
  std::unique_ptr<FatalSignalRestore> fatal_;
};

// SIGWINCH, the terminal's size changing, as a descriptor that becomes readable.
class ResizeSignal {
 public:
  ResizeSignal();
  ~ResizeSignal();
  ResizeSignal(const ResizeSignal&) = delete;
  ResizeSignal& operator=(const ResizeSignal&) = delete;

  int fd() const { return pipe_[0]; }
  // Empties the descriptor; true if the signal came since the last call.
  bool take();

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previous_ = {};
};

}  // namespace host::term
