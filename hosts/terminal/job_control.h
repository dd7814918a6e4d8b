// Job control for a program that owns the terminal: SIGTSTP (kill -TSTP, or the suspend key that
// the host reads itself in raw mode) and SIGCONT arrive as a descriptor that becomes readable, so
// the host's thread gives the terminal back, stops, and takes the terminal again once continued.
#pragma once

#include <csignal>

namespace host::term {

class JobControl {
 public:
  JobControl();
  // Puts the previous handlers back.
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  int fd() const { return pipe_[0]; }
  enum class Event : unsigned char { none, stop, resume };
  // What came since the last call: a stop request wins over a resumption.
  Event take();
  // Whether a stop can be asked for at all: SIGTSTP was not ignored when the process started
  // (a parent without job control ignores it).
  bool stops() const { return stops_; }
  // Stops the process as SIGTSTP's default action does (a shell with job control takes the
  // terminal back) and returns once the process is continued. The whole process group stops, as
  // it would by the terminal's suspend key, when whole_group is set. In a process group that no
  // shell watches the system drops the signal, and this returns at once. Resumptions that came
  // meanwhile are taken.
  void stop_now(bool whole_group);

 private:
  void install(int signal, int index);

  int pipe_[2] = {-1, -1};
  bool stops_ = false;
  struct sigaction previous_[2] = {};
};

}  // namespace host::term
