/*
 * Runs one screen saver from command line to exit status. The parsed options either end the run at
 * once with a text or open the X target, which then outlives the loop that draws into it. Each
 * turn takes the window's events, lets the frame loop step the program's fiber, and sleeps until
 * the next deadline, an X event or a stop signal. The signal callback and the loop share the stop
 * flag and the wake descriptor.
 */
#include "hosts/xsaver/run_screen_saver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/host_clock.h"
#include "hosts/common/program_fiber.h"
#include "hosts/common/stop_signals.h"
#include "hosts/xsaver/saver_options.h"
#include "hosts/xsaver/x_target.h"

namespace host::xsaver {
namespace {

// Waits until the X connection has events, the wake descriptor is written, or the deadline
// (nanoseconds on the clock, or FrameLoop::kNoDeadline) comes.
void wait_for(int x_fd, int wake_fd, const host::HostClock& clock, std::int64_t deadline) {
  pollfd fds[] = {{x_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  timespec timeout{};
  timespec* limit = nullptr;
  if (deadline != host::FrameLoop::kNoDeadline) {
    // A deadline already past gives 0, so ppoll returns at once instead of being handed a negative
    // time. With 1.5 seconds left, the split below gives 1 second and 500000000 nanoseconds.
    const std::int64_t left = std::max<std::int64_t>(0, deadline - clock.elapsed_nanos());
    timeout.tv_sec = static_cast<time_t>(left / host::kNanosPerSecond);
    timeout.tv_nsec = static_cast<long>(left % host::kNanosPerSecond);
    limit = &timeout;
  }
  // The result is not needed: after a timeout, an event or an interruption alike, the caller's
  // loop checks everything again.
  ppoll(fds, 2, limit, nullptr);
}

}  // namespace

int run_screen_saver(const ScreenSaver& saver, int argc, char** argv,
                     const std::function<std::unique_ptr<host::AudioOutput>()>& open_audio) {
  host::ignore_broken_pipes();
  const SaverOptions options = parse_saver_options(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  switch (options.action) {
    case SaverOptions::Action::help:
      std::fputs(saver_help_text(saver.name, saver.description).c_str(), stdout);
      return 0;
    case SaverOptions::Action::version:
      std::printf("%s %s\n", saver.name, saver.version);
      return 0;
    case SaverOptions::Action::error:
      std::fprintf(stderr, "%s: %s; try '%s --help'\n", saver.name, options.error.c_str(),
                   saver.name);
      return 2;
    case SaverOptions::Action::run:
      break;
  }
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::atomic<int> stop_signal{0};
  // From the start, so that a SIGTERM that comes while the display opens ends the run at once.
  host::StopSignals signals([&](int signal) {
    // The flag is set before the descriptor is written, so a loop woken by the write finds the
    // signal.
    stop_signal = signal;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
  });
  XTarget target(options, saver.name);
  if (!target.ok()) {
    std::fprintf(stderr, "%s: %s\n", saver.name, target.error().c_str());
    close(wake);
    return 1;
  }
  std::unique_ptr<host::AudioOutput> audio = options.sound && open_audio ? open_audio() : nullptr;
  host::HostClock clock;
  if (audio != nullptr) {
    audio->set_clock([&clock] { return clock.now_cycles(); });
  }
  int status = 0;
  {
    // The inner block destroys the frame loop and the fiber before the audio output, to which the
    // fiber was given a plain pointer.
    host::ProgramFiber fiber(saver.entry, host::local_seconds_since_midnight());
    fiber.use_audio(audio.get());
    fiber.type_answer(saver.answer);
    host::FrameLoop frames(fiber, [&target](const pc::Picture& picture) { target.show(picture); });
    while (stop_signal == 0 && !fiber.done()) {
      if (!target.handle_events()) {
        break;  // the window is gone
      }
      if (target.needs_full()) {
        frames.redraw();
      }
      const std::int64_t deadline = frames.step(clock.elapsed_nanos());
      // The step may have ended the program; without this check the loop would first wait out the
      // deadline.
      if (fiber.done() || stop_signal != 0) {
        break;
      }
      if (!target.has_queued_events()) {
        wait_for(target.connection_fd(), wake, clock, deadline);
      }
    }
    fiber.stop();
    // A run cut short by a signal or a lost window has no exit code of the program's, so status
    // stays 0.
    if (fiber.result().ended) {
      status = fiber.exit_code();
    }
    if (!fiber.result().message.empty()) {
      std::fprintf(stderr, "%s\n", fiber.result().message.c_str());
    }
  }
  // The output's clock callback refers to the local clock, which would otherwise be destroyed
  // first, being declared later.
  audio.reset();
  close(wake);
  // SIGTERM is how the daemon ends a saver: a normal end. The others are reported as elsewhere.
  if (stop_signal != 0 && stop_signal != SIGTERM) {
    status = host::signal_exit_status(stop_signal);
  }
  return status;
}

}  // namespace host::xsaver
