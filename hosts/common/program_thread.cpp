/*
 * Runs a program on its own thread, which stopping or destroying the object ends by closing the
 * host and then joining.
 */
#include "hosts/common/program_thread.h"

namespace console {

ProgramThread::ProgramThread(RealtimeHost& host, Program program, std::function<void()> on_end)
    : host_(host) {
  thread_ = std::thread([this, program = std::move(program), on_end = std::move(on_end)] {
    result_ = run_program(host_, program);
    // Stored after result_, so a thread that reads true may read the result.
    done_ = true;
    if (on_end) {
      on_end();
    }
  });
}

ProgramThread::~ProgramThread() { stop(); }

void ProgramThread::stop() {
  host_.close();
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace console
