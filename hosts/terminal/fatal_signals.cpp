#include "hosts/terminal/fatal_signals.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace host::term {
namespace {

constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kStackBytes = 64 * 1024;

struct Prepared {
  char bytes[FatalSignalRestore::kMaxBytes];
  std::size_t length;
};

// What the handler reads. Everything but the two buffers is set before the handlers are
// installed; the buffers are published through `current`.
struct Rescue {
  int input = -1;
  int output = -1;
  termios modes{};
  int output_flags = -1;
  Prepared prepared[2]{};
  std::atomic<int> current{0};
  std::atomic<bool> armed{false};
  std::atomic<bool> done{false};  // a handler has run: a second faulting thread only dies
  struct sigaction previous[kSignalCount] = {};
};

Rescue rescue;

void write_fully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  if (!rescue.done.exchange(true) && rescue.armed.load()) {
    const Prepared& prepared = rescue.prepared[rescue.current.load()];
    if (rescue.output_flags >= 0) {
      fcntl(rescue.output, F_SETFL, rescue.output_flags);  // a blocking write, as the shell has it
    }
    write_fully(rescue.output, prepared.bytes, prepared.length);
    tcsetattr(rescue.input, TCSADRAIN, &rescue.modes);
  }
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) {
      sigaction(signal, &rescue.previous[i], nullptr);
    }
  }
  // A fault of an instruction (a positive code from the kernel) happens again on return, now
  // under the previous action, with its own address in a report or core dump. A signal sent by
  // a process or by abort() is sent again; the handler runs with it unblocked (SA_NODEFER), so
  // the previous action takes it at once.
  if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) {
    raise(signal);
  }
}

}  // namespace

FatalSignalRestore::FatalSignalRestore(int input_fd, int output_fd, const termios& modes,
                                       int output_flags) {
  rescue.input = input_fd;
  rescue.output_flags = output_flags;
  rescue.output = output_fd;
  rescue.modes = modes;
  rescue.done = false;
  rescue.armed = true;
  struct sigaction action = {};
  action.sa_sigaction = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], &action, &rescue.previous[i]);
  }
}

FatalSignalRestore::~FatalSignalRestore() {
  rescue.armed = false;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], &rescue.previous[i], nullptr);
  }
}

void FatalSignalRestore::set_bytes(std::string_view bytes) {
  const int next = 1 - rescue.current.load();
  Prepared& prepared = rescue.prepared[next];
  prepared.length = std::min(bytes.size(), kMaxBytes);
  std::memcpy(prepared.bytes, bytes.data(), prepared.length);
  rescue.current = next;
}

void FatalSignalRestore::arm(bool armed) { rescue.armed = armed; }

AlternateSignalStack::AlternateSignalStack() {
  // A stack that is there already (a sanitizer's) is kept.
  if (sigaltstack(nullptr, &previous_) != 0 || (previous_.ss_flags & SS_DISABLE) == 0) {
    return;
  }
  memory_ = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory_ == MAP_FAILED) {
    memory_ = nullptr;
    return;
  }
  stack_t stack{};
  stack.ss_sp = memory_;
  stack.ss_size = kStackBytes;
  installed_ = sigaltstack(&stack, &previous_) == 0;
}

AlternateSignalStack::~AlternateSignalStack() {
  if (installed_) {
    sigaltstack(&previous_, nullptr);
  }
  if (memory_ != nullptr) {
    munmap(memory_, kStackBytes);
  }
}

}  // namespace host::term
