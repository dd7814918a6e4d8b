// The program's thread and the stop signals of a real-time host.
#include "hosts/common/program_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "console/console.h"
#include "hosts/common/stop_signals.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// Runs small programs on a ProgramThread and raises real signals, then checks what reaches the
// host side. Outcomes that may come late are polled with this helper, which gives up after 500
// pauses of 10 ms, about 5 seconds, so a missing one fails the test instead of hanging it.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 500 && !condition(); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

TEST(ProgramThread, HandsOverTheResultAndWakesTheHost) {
  RealtimeHost host(nullptr);
  std::atomic<int> woken{0};
  ProgramThread thread(
      host, [] { error_stop(5); }, [&] { ++woken; });
  ASSERT_TRUE(eventually([&] { return thread.done(); }));
  // Polled separately: done() being true is not taken as proof that the callback has run.
  EXPECT_TRUE(eventually([&] { return woken.load() == 1; }));
  EXPECT_EQ(thread.exit_code(), 5);
  EXPECT_EQ(thread.result().message, "Error 5");
}

TEST(ProgramThread, StoppingEndsAProgramThatWaitsForever) {
  RealtimeHost host(nullptr);
  ProgramThread thread(
      host, [] { wait_keys(1); }, nullptr);
  std::this_thread::sleep_for(20ms);
  thread.stop();
  // No polling here: the program must have ended by the time stop() returns.
  EXPECT_TRUE(thread.done());
  EXPECT_FALSE(thread.result().ended);
  EXPECT_EQ(thread.exit_code(), 0);
}

TEST(StopSignals, EachStopSignalReachesTheCallbackInsteadOfEndingTheProcess) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::atomic<int> seen{0};
    StopSignals signals([&](int s) { seen = s; });
    std::raise(signal);
    ASSERT_TRUE(eventually([&] { return seen.load() != 0; })) << signal;
    EXPECT_EQ(seen, signal);
    EXPECT_EQ(signals.received(), signal);
  }
  // 128 plus SIGTERM's number 15, the shell convention.
  EXPECT_EQ(signal_exit_status(SIGTERM), 143);
}

}  // namespace
}  // namespace console
