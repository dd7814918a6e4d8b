// A held program stops at its next host call, its clock stands still, and closing ends the hold.
#include "hosts/terminal/pausable_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace console {
namespace {

using namespace std::chrono_literals;

// Runs a program thread against a PausableHost wrapped around a real-time host, while another
// thread holds, releases or closes it. Holds are kept per reason, and the program goes on only
// when no reason is left. The wrapper's clock leaves out held time, so it falls behind the inner
// host's.
TEST(PausableHost, AHoldStopsTheProgramAndItsClock) {
  RealtimeHost host(nullptr);
  PausableHost paused(host);
  KeyBuffer keys;
  paused.attach(keys);

  paused.hold(PausableHost::Reason::user, true);
  std::atomic<bool> returned{false};
  std::thread program([&] {
    paused.now_cycles();
    returned = true;
  });
  // The two sleeps hold for at least 120 ms; the clock check below asks for 110, leaving some
  // slack.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned) << "the program went on while held";
  // Another reason alone keeps holding it.
  paused.hold(PausableHost::Reason::too_small, true);
  paused.hold(PausableHost::Reason::user, false);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(returned);
  paused.hold(PausableHost::Reason::too_small, false);
  program.join();
  EXPECT_TRUE(returned);
  // The 120 ms held are missing from the program's clock.
  EXPECT_GE(host.now_cycles() - paused.now_cycles(), seconds_to_cycles(0.11));
}

TEST(PausableHost, ASleepGoesOnForTheTimeItWasHeld) {
  RealtimeHost host(nullptr);
  PausableHost paused(host);
  KeyBuffer keys;
  paused.attach(keys);
  std::thread holder([&] {
    std::this_thread::sleep_for(20ms);
    paused.hold(PausableHost::Reason::user, true);
    std::this_thread::sleep_for(200ms);
    paused.hold(PausableHost::Reason::user, false);
  });
  const std::int64_t until = paused.now_cycles() + seconds_to_cycles(0.1);
  paused.sleep_until(until, SleepEnd::deadline);
  EXPECT_GE(paused.now_cycles(), until);
  // About 100 ms of sleep plus 200 ms held gives 300 ms, checked with a 20 ms margin.
  EXPECT_GE(host.now_cycles(), seconds_to_cycles(0.28)) << "the hold did not lengthen the sleep";
  holder.join();
}

TEST(PausableHost, ClosingEndsAHold) {
  RealtimeHost host(nullptr);
  PausableHost paused(host);
  KeyBuffer keys;
  paused.attach(keys);
  paused.hold(PausableHost::Reason::too_small, true);
  std::atomic<bool> stopped{false};
  std::thread program([&] {
    // Caught inside the thread, since an exception leaving a thread function ends the process.
    try {
      paused.present(Display{}, Presentation::now);
    } catch (const HostStop&) {
      stopped = true;
    }
  });
  std::this_thread::sleep_for(20ms);
  // The hold is never released, so without close the join would wait forever.
  paused.close();
  program.join();
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace console
