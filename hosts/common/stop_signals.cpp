#include "hosts/common/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

// The signals whose default action ends the process, but for those of a fault and SIGXFSZ.
std::vector<int> stop_signal_numbers() {
  std::vector<int> numbers = {SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS};
#ifdef SIGSTKFLT
  numbers.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  numbers.push_back(SIGPWR);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    numbers.push_back(signal);
  }
  return numbers;
}

// The write ends of the pipes of the handlers in force; a handler may only write to them.
std::atomic<int> signal_pipe{-1};
std::atomic<int> pending_pipe{-1};
std::atomic<int> first_signal{0};
// SIGPIPE's action before ignore_broken_pipes: 1 the default, 0 another, -1 not called.
std::atomic<int> pipe_default_at_start{-1};

bool is_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

bool is_ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void on_stop_signal(int signal, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  // The kernel sends SIGPIPE to a thread that writes to a closed pipe or socket as if the
  // process had sent it itself; that write fails with EPIPE, which says all there is to say.
  if (signal == SIGPIPE && info != nullptr && info->si_code == SI_USER &&
      info->si_pid == getpid()) {
    errno = saved_errno;
    return;
  }
  int expected = 0;
  first_signal.compare_exchange_strong(expected, signal);
  const auto byte = static_cast<unsigned char>(signal);
  if (const int fd = signal_pipe.load(); fd >= 0) {
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  if (const int fd = pending_pipe.load(); fd >= 0) {
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

bool open_pipe(int (&fds)[2]) {
  if (pipe(fds) != 0) {
    fds[0] = fds[1] = -1;
    return false;
  }
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

void close_pipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  if (!open_pipe(pipe_) || !open_pipe(pending_)) {
    close_pipe(pipe_);
    close_pipe(pending_);
    return;  // the signals keep their default effect
  }
  first_signal = 0;
  signal_pipe = pipe_[1];
  pending_pipe = pending_[1];
  watcher_ = std::thread([this] { watch(); });
  struct sigaction action = {};
  action.sa_sigaction = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for (const int signal : stop_signal_numbers()) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0) {
      continue;
    }
    // SIGPIPE is ignored from the start (ignore_broken_pipes); what counts is what it was before.
    const bool free =
        signal == SIGPIPE && pipe_default_at_start.load() >= 0
            ? pipe_default_at_start.load() == 1 && (is_ignored(current) || is_default(current))
            : is_default(current);
    if (free && sigaction(signal, &action, &current) == 0) {
      handled_.push_back({signal, current});
    }
  }
}

StopSignals::~StopSignals() {
  if (pipe_[1] < 0) {
    return;
  }
  const bool stopping = first_signal.load() != 0;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const Handled& handled : handled_) {
    sigaction(handled.signal, stopping ? &ignore : &handled.previous, nullptr);
  }
  signal_pipe = -1;
  pending_pipe = -1;
  const unsigned char end = 0;
  [[maybe_unused]] const ssize_t written = write(pipe_[1], &end, 1);
  watcher_.join();
  close_pipe(pipe_);
  close_pipe(pending_);
}

int StopSignals::received() const { return first_signal.load(); }

bool StopSignals::handles(int signal) const {
  for (const Handled& handled : handled_) {
    if (handled.signal == signal) {
      return true;
    }
  }
  return false;
}

void ignore_broken_pipes() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before = {};
  if (sigaction(SIGPIPE, &ignore, &before) == 0) {
    pipe_default_at_start = is_default(before) ? 1 : 0;
  }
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
    if (on_signal_) {
      on_signal_(byte);
    }
  }
}

}  // namespace host
