#include "hosts/common/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace console {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The write end of the pipe of the handlers in force; a handler may only write to it.
std::atomic<int> signal_pipe{-1};

void on_stop_signal(int signal) {
  const int saved_errno = errno;
  const int fd = signal_pipe.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  if (pipe(pipe_) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;  // the signals keep their default effect
  }
  fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  fcntl(pipe_[0], F_SETFD, FD_CLOEXEC);
  fcntl(pipe_[1], F_SETFD, FD_CLOEXEC);
  signal_pipe = pipe_[1];
  watcher_ = std::thread([this] { watch(); });
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], &action, &previous_[i]);
  }
}

StopSignals::~StopSignals() {
  if (pipe_[1] < 0) {
    return;
  }
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], &previous_[i], nullptr);
  }
  signal_pipe = -1;
  const unsigned char end = 0;
  [[maybe_unused]] const ssize_t written = write(pipe_[1], &end, 1);
  watcher_.join();
  close(pipe_[0]);
  close(pipe_[1]);
}

void ignore_broken_pipes() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void StopSignals::watch() {
  while (true) {
    unsigned char byte = 0;
    const ssize_t got = read(pipe_[0], &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0 || byte == 0) {
      return;
    }
    int expected = 0;
    received_.compare_exchange_strong(expected, byte);
    if (on_signal_) {
      on_signal_(byte);
    }
  }
}

}  // namespace console
