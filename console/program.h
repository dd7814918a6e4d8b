// Running a program on a host: a fresh machine, the program's main sequence, and the unwinding of
// end_program and error_stop from any depth back to here.
#pragma once

#include <functional>
#include <string>

#include "console/host.h"

namespace console {

// A program's main sequence; tests may pass lambdas that capture their fixtures.
using Program = std::function<void()>;

struct RunResult {
  bool ended = false;   // the program ended itself (end_program or error_stop)
  int exit_code = 0;    // 0 after end_program, the error code after error_stop
  std::string message;  // the error message, empty after a normal end
};

RunResult run_program(Host& host, Program program);

// Thrown by end_program and error_stop; caught only by run_program.
struct ProgramEnd {
  int exit_code = 0;
  std::string message;
};

}  // namespace console
