#include "hosts/terminal/job_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace host::term {
namespace {

std::atomic<int> job_pipe{-1};

void on_job_signal(int signal) {
  const int saved_errno = errno;
  const int fd = job_pipe.load();
  if (fd >= 0) {
    const char byte = signal == SIGTSTP ? 's' : 'c';
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

JobControl::JobControl() {
  if (pipe(pipe_) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;  // the signals keep their default effect
  }
  for (const int fd : pipe_) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  job_pipe = pipe_[1];
  struct sigaction current = {};
  sigaction(SIGTSTP, nullptr, &current);
  stops_ = current.sa_handler != SIG_IGN;
  if (stops_) {
    install(SIGTSTP, 0);
  }
  install(SIGCONT, 1);
}

void JobControl::install(int signal, int index) {
  struct sigaction action = {};
  action.sa_handler = on_job_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &previous_[index]);
}

JobControl::~JobControl() {
  if (pipe_[0] < 0) {
    return;
  }
  if (stops_) {
    sigaction(SIGTSTP, &previous_[0], nullptr);
  }
  sigaction(SIGCONT, &previous_[1], nullptr);
  job_pipe = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

JobControl::Event JobControl::take() {
  Event event = Event::none;
  char buffer[64];
  ssize_t got = 0;
  while (pipe_[0] >= 0 && (got = read(pipe_[0], buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == 's' && stops_) {
        event = Event::stop;
      } else if (event == Event::none) {
        event = Event::resume;
      }
    }
  }
  return event;
}

void JobControl::stop_now(bool whole_group) {
  if (!stops_ || pipe_[0] < 0) {
    return;
  }
  // The default action, for this one signal: the thread that sends it takes it before the call
  // returns, and the whole process stops until SIGCONT.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ours = {};
  sigaction(SIGTSTP, &default_action, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t mask;
  pthread_sigmask(SIG_UNBLOCK, &tstp, &mask);
  if (whole_group) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that ended the stop is this stop's own; later signals count again.
  char buffer[64];
  while (read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace host::term
