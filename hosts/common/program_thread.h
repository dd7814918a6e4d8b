// The program's own thread in a real-time host: it runs the program on the host until the program
// ends or the host closes, and hands the result over to the host's thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "console/program.h"
#include "hosts/common/realtime_host.h"

namespace console {

class ProgramThread {
 public:
  // Starts the program at once. on_end is called from the program's thread once the result is
  // there, to wake the host's thread.
  ProgramThread(RealtimeHost& host, Program program, std::function<void()> on_end);
  // Closes the host (which stops a program that still runs at its next host call) and joins.
  ~ProgramThread();
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  bool done() const { return done_; }
  // What the run gave; meaningful once done().
  const RunResult& result() const { return result_; }
  // The exit status: 0 after a normal end (or a stop from outside), the error code after an
  // error stop.
  int exit_code() const { return result_.ended ? result_.exit_code : 0; }
  // Stops the program (closing the host) and waits for its thread to end.
  void stop();

 private:
  RealtimeHost& host_;
  RunResult result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace console
