// Stop signals in one process: every signal that would end it reaches the callback instead, a
// write to a closed pipe is no stop, a signal ignored before stays ignored, the faults keep their
// own actions, and after a stop the signals are ignored for the rest of the process's end.
#include "hosts/common/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace host {
namespace {

// The signals the callback got, waited for without a fixed sleep.
class Received {
 public:
  void add(int signal) {
    std::lock_guard lock(mutex_);
    signals_.push_back(signal);
    changed_.notify_all();
  }
  std::vector<int> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return signals_.size() >= count; });
    return signals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> signals_;
};

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

void set_default(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

const std::vector<int> kTable = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT,  SIGUSR1,
                                 SIGUSR2, SIGPIPE, SIGALRM, SIGRTMIN, SIGRTMAX};

// Each test starts with the signals at their default actions: whatever started the test may have
// left some ignored, and a stop in a test leaves them ignored.
class StopSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const int signal : kTable) {
      set_default(signal);
    }
  }
  void TearDown() override { SetUp(); }
};

TEST_F(StopSignalsTest, EverySignalThatWouldEndTheProcessReachesTheCallback) {
  for (const int signal : kTable) {
    SCOPED_TRACE(signal);
    Received received;
    {
      StopSignals signals([&](int s) { received.add(s); });
      EXPECT_TRUE(signals.handles(signal));
      EXPECT_FALSE(readable(signals.pending_fd()));
      raise(signal);
      EXPECT_EQ(signals.received(), signal);
      EXPECT_TRUE(readable(signals.pending_fd()));
      EXPECT_EQ(received.wait_for(1), std::vector<int>{signal});
    }
    SetUp();
  }
}

TEST_F(StopSignalsTest, FaultsAndTheFileSizeSignalKeepTheirActions) {
  StopSignals signals([](int) {});
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXFSZ, SIGCHLD, SIGTSTP}) {
    EXPECT_FALSE(signals.handles(signal)) << signal;
  }
}

TEST_F(StopSignalsTest, AWriteToAClosedPipeFailsWithoutAStop) {
  Received received;
  StopSignals signals([&](int s) { received.add(s); });
  ASSERT_TRUE(signals.handles(SIGPIPE));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const char byte = 0;
  EXPECT_EQ(write(fds[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
  EXPECT_EQ(signals.received(), 0);
  EXPECT_FALSE(readable(signals.pending_fd()));
}

TEST_F(StopSignalsTest, ASignalIgnoredBeforeStaysIgnored) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, nullptr);
  {
    StopSignals signals([](int) {});
    EXPECT_FALSE(signals.handles(SIGHUP));
    EXPECT_TRUE(signals.handles(SIGTERM));
    raise(SIGHUP);
    EXPECT_EQ(signals.received(), 0);
  }
  struct sigaction after = {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST_F(StopSignalsTest, WithoutAStopThePreviousActionsComeBackAndAfterOneTheSignalsAreIgnored) {
  {
    StopSignals signals([](int) {});
  }
  struct sigaction after = {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  {
    StopSignals signals([](int) {});
    raise(SIGHUP);
  }
  // A second hangup while the process finishes its files does not kill it.
  raise(SIGHUP);
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace host
