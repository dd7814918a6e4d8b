// The terminal put back when the process dies of a fatal signal (SIGABRT, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL): while a FatalSignalRestore is armed, the handler writes prepared bytes to the
// terminal and sets its saved modes, with nothing but write() and tcsetattr(), then puts back the
// action the signal had before (normally the default) and raises it again, so the process still
// dies of that signal with the same exit status and core dump.
#pragma once

#include <termios.h>

#include <csignal>
#include <string_view>

namespace host::term {

class FatalSignalRestore {
 public:
  // Installs the handlers; one object at a time in a process. output_flags: the output's file
  // status flags to put back first (it is non-blocking meanwhile), or -1 to leave them.
  FatalSignalRestore(int input_fd, int output_fd, const termios& modes, int output_flags = -1);
  // Puts the previous actions back.
  ~FatalSignalRestore();
  FatalSignalRestore(const FatalSignalRestore&) = delete;
  FatalSignalRestore& operator=(const FatalSignalRestore&) = delete;

  // The bytes that give the terminal back (at most kMaxBytes; longer ones are cut). Safe while a
  // handler may run on another thread: the handler reads one of two buffers, the other is
  // written.
  void set_bytes(std::string_view bytes);
  static constexpr std::size_t kMaxBytes = 240;
  // Whether the handler restores the terminal: off while the terminal is given back anyway.
  void arm(bool armed);
};

// An alternate signal stack for the calling thread while the object lives, so that the handler
// also runs after the thread's own stack overflowed.
class AlternateSignalStack {
 public:
  AlternateSignalStack();
  ~AlternateSignalStack();
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

 private:
  stack_t previous_{};
  void* memory_ = nullptr;
  bool installed_ = false;
};

}  // namespace host::term
