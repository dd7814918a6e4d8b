#include "hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::term {
namespace {

// The window title saved on the terminal's stack (the host may set its own).
constexpr std::string_view kSaveTitle = "\x1b[22;2t";
// The alternate screen (with the cursor saved), cursor hidden, default colours, a blank screen.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
// An update that was cut off ends, colours reset, the cursor visible again, the alternate screen
// left (which brings back the cursor and the screen from before), the title from before.
constexpr std::string_view kLeave = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l\x1b[23;2t";
// Before the bytes that a fatal signal's handler writes: CAN ends any escape sequence that
// another thread's write left unfinished.
constexpr std::string_view kCancel = "\x18";

std::atomic<int> resize_pipe{-1};

void on_resize(int) {
  const int saved_errno = errno;
  const int fd = resize_pipe.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd)
    : input_(input_fd), output_(output_fd) {
  if (tcgetattr(input_, &saved_) != 0) {
    error_ = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return;
  }
  raw_ = saved_;
  termios& raw = raw_;
  // Bytes as typed, one at a time, without echo, line editing, signals from keys (Ctrl+C is the
  // PC's code 3), flow control or output processing.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(input_, TCSADRAIN, &raw) != 0) {
    error_ = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    return;
  }
  // Writes that cannot go on at once wait in poll(), where a stop request ends the wait.
  saved_flags_ = fcntl(output_, F_GETFL);
  if (saved_flags_ >= 0) {
    fcntl(output_, F_SETFL, saved_flags_ | O_NONBLOCK);
  }
  active_ = true;
  fatal_ = std::make_unique<FatalSignalRestore>(input_, output_, saved_, saved_flags_);
  fatal_->set_bytes(std::string(kCancel) + leave_bytes());
  write_all(std::string(kSaveTitle) + std::string(kEnter));
}

int TerminalSession::suspend_byte() const {
  const cc_t key = saved_.c_cc[VSUSP];
  if ((saved_.c_lflag & ISIG) == 0 || key == _POSIX_VDISABLE || key == 0x1B) {
    return -1;
  }
  return key;
}

std::string TerminalSession::leave_bytes() const { return farewell_ + std::string(kLeave); }

void TerminalSession::set_farewell(std::string bytes) {
  farewell_ = std::move(bytes);
  if (fatal_) {
    fatal_->set_bytes(std::string(kCancel) + leave_bytes());
  }
}

void TerminalSession::release() {
  if (!active_ || released_) {
    return;
  }
  released_ = true;
  fatal_->arm(false);
  write_all(leave_bytes());
  tcsetattr(input_, TCSADRAIN, &saved_);
  if (saved_flags_ >= 0) {
    fcntl(output_, F_SETFL, saved_flags_);
  }
}

void TerminalSession::retake() {
  if (!active_) {
    return;
  }
  // The shell may have set modes of its own while the program was stopped: raw ones again,
  // also after a stop that gave nothing back (SIGSTOP).
  tcsetattr(input_, TCSADRAIN, &raw_);
  if (saved_flags_ >= 0) {
    fcntl(output_, F_SETFL, saved_flags_ | O_NONBLOCK);
  }
  write_all(released_ ? std::string(kSaveTitle) + std::string(kEnter) : std::string(kEnter));
  released_ = false;
  fatal_->arm(true);
}

bool TerminalSession::stop_pending() const {
  pollfd stop{stop_fd_, POLLIN, 0};
  return stop_fd_ >= 0 && poll(&stop, 1, 0) == 1;
}

bool TerminalSession::write_all(std::string_view bytes) {
  const std::size_t length = bytes.size();
  while (!bytes.empty() && !failed_) {
    const ssize_t written = write(output_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The terminal is slow: wait until it takes more, unless a stop is pending.
      pollfd fds[2] = {{output_, POLLOUT, 0}, {stop_fd_, POLLIN, 0}};
      if (poll(fds, stop_fd_ >= 0 ? 2 : 1, -1) < 0 || (fds[1].revents & POLLIN) == 0) {
        continue;
      }
      cut_off_ = cut_off_ || bytes.size() < length;
      return false;
    }
    failed_ = true;
    hung_up_ = errno == EIO;
    write_error_ = std::strerror(errno);
  }
  return !failed_;
}

TerminalSize TerminalSession::size() const {
  winsize ws{};
  if (ioctl(output_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    return {80, 24};
  }
  return {ws.ws_col, ws.ws_row};
}

void TerminalSession::restore() {
  if (!active_) {
    return;
  }
  active_ = false;
  if (!released_) {
    // A stop pending while the terminal takes nothing: what it has not read yet is dropped, so
    // that the bytes that give it back fit; CAN ends an escape sequence left unfinished.
    const std::string leave = (cut_off_ ? std::string(kCancel) : std::string()) + leave_bytes();
    if (!write_all(leave) && !failed_) {
      tcflush(output_, TCOFLUSH);
      write_all(std::string(kCancel) + leave_bytes());
    }
    // At once: the output queued before was processed as it was written, and waiting for a
    // terminal that reads nothing would hold the end up.
    tcsetattr(input_, TCSANOW, &saved_);
  }
  if (saved_flags_ >= 0) {
    fcntl(output_, F_SETFL, saved_flags_);
  }
  fatal_.reset();
}

ResizeSignal::ResizeSignal() {
  if (pipe(pipe_) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  for (const int fd : pipe_) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  resize_pipe = pipe_[1];
  struct sigaction action = {};
  action.sa_handler = on_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previous_);
}

ResizeSignal::~ResizeSignal() {
  if (pipe_[0] < 0) {
    return;
  }
  sigaction(SIGWINCH, &previous_, nullptr);
  resize_pipe = -1;
  close(pipe_[0]);
  close(pipe_[1]);
}

bool ResizeSignal::take() {
  bool got = false;
  char buffer[64];
  while (pipe_[0] >= 0 && read(pipe_[0], buffer, sizeof buffer) > 0) {
    got = true;
  }
  return got;
}

}  // namespace host::term
