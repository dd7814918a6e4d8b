// The terminal host's start and end: the terminal taken over and asked what pictures it shows,
// the one loop (terminal_loop.h) run with the program's fiber, and the exit status from how the
// run ended.
#include "hosts/terminal/run_in_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/common/clock.h"
#include "hosts/common/host_clock.h"
#include "hosts/common/program_fiber.h"
#include "hosts/common/stop_signals.h"
#include "hosts/terminal/fatal_signals.h"
#include "hosts/terminal/images.h"
#include "hosts/terminal/job_control.h"
#include "hosts/terminal/key_parser.h"
#include "hosts/terminal/terminal_loop.h"
#include "hosts/terminal/terminal_session.h"

namespace host::term {
namespace {

// How long the host waits for the terminal to answer its graphics questions.
constexpr std::int64_t kReplyTimeoutNanos = 500'000'000;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What the terminal says of itself at start.
struct TerminalAnswers {
  GraphicsProtocol protocol = GraphicsProtocol::half_blocks;
  std::string name;
  TerminalPixels pixels;
};

// The picture protocol: FENDRAK_TERMINAL_GRAPHICS (blocks, sixel or kitty) when set, else what
// the terminal answers; with its name and size in pixels. Bytes typed meanwhile go to the
// parser's output as keys.
TerminalAnswers ask_terminal(TerminalSession& session, KeyParser& parser,
                             std::vector<TerminalInput>& typed, const host::HostClock& clock) {
  const std::string chosen = env("FENDRAK_TERMINAL_GRAPHICS");
  TerminalAnswers answers;
  if (chosen == "blocks") {
    return answers;
  }
  if (chosen == "kitty") {
    answers.protocol = GraphicsProtocol::kitty;
    return answers;
  }
  const auto finish = [&](GraphicsProtocol protocol) {
    answers.protocol = chosen == "sixel" ? GraphicsProtocol::sixel : protocol;
    const TerminalSize size = session.size();
    find_cell_size(answers.pixels, size.columns, size.rows);
    return answers;
  };
  if (!session.write_all(std::string(terminal_query()) +
                         std::string(graphics_query(may_ask_kitty(env("TMUX"), env("TERM")))))) {
    return finish(GraphicsProtocol::half_blocks);
  }
  bool kitty_ok = false;
  const std::int64_t give_up = clock.elapsed_nanos() + kReplyTimeoutNanos;
  std::vector<TerminalInput> inputs;
  parser.expect_replies(true);
  while (true) {
    const std::int64_t left = give_up - clock.elapsed_nanos();
    // A stop request ends the wait at once: the signals come to a thread of their own, so the
    // poll waits on the descriptor that becomes readable when one is pending.
    pollfd waits[] = {{session.input_fd(), POLLIN, 0}, {session.stop_fd(), POLLIN, 0}};
    if (left <= 0 || session.stop_pending() ||
        poll(waits, 2, static_cast<int>(left / 1'000'000) + 1) <= 0 ||
        (waits[1].revents & POLLIN) != 0) {
      return finish(GraphicsProtocol::half_blocks);
    }
    char buffer[256];
    const ssize_t got = read(session.input_fd(), buffer, sizeof buffer);
    if (got <= 0) {
      return finish(GraphicsProtocol::half_blocks);
    }
    inputs.clear();
    parser.feed({buffer, static_cast<std::size_t>(got)}, clock.elapsed_nanos(), inputs);
    for (const TerminalInput& input : inputs) {
      if (input.kind == TerminalInput::Kind::graphics_reply) {
        kitty_ok = kitty_ok || acknowledges_query(input.text);
      } else if (input.kind == TerminalInput::Kind::terminal_name) {
        answers.name = input.text;
      } else if (input.kind == TerminalInput::Kind::window_report) {
        take_window_report(input.text, answers.pixels);
      } else if (input.kind == TerminalInput::Kind::device_attributes) {
        return finish(protocol_from_replies(kitty_ok, input.text));
      } else {
        typed.push_back(input);
      }
    }
  }
}

}  // namespace

int run_in_terminal(const char* program_name, console::Program program,
                    const AudioFactory& open_audio, std::string_view answer) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: --terminal needs a terminal on standard input and output\n",
                 program_name);
    return 2;
  }
  // The audio device is opened before the screen is taken over, so that its one line about a
  // missing device stays readable on the screen from before.
  std::unique_ptr<host::AudioOutput> audio = open_audio ? open_audio() : nullptr;

  WakePipe wake;
  // The program's clock, which the audio device's callback reads too.
  host::HostClock clock;
  if (audio != nullptr) {
    audio->set_clock([&clock] { return clock.now_cycles(); });
  }

  // From before the terminal is taken: a stop request meanwhile waits for the loop, which then
  // ends at once, and a stop signal in the start-up no longer kills the process with the
  // terminal raw.
  JobControl jobs;
  AlternateSignalStack signal_stack;
  std::atomic<bool> stop_requested{false};
  host::StopSignals signals([&](int) {
    stop_requested = true;
    wake.wake();
  });
  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  if (!session.ok()) {
    std::fprintf(stderr, "%s: %s\n", program_name, session.error().c_str());
    return 1;
  }
  session.give_up_writes_on(signals.pending_fd());
  // The terminal's suspend key stops the program where a shell with job control can continue
  // it; a session leader has no such shell above it, and gets the key as the PC's Ctrl+Z.
  const int suspend_byte = jobs.stops() && getsid(0) != getpid() ? session.suspend_byte() : -1;
  KeyParser query_parser(suspend_byte);
  std::vector<TerminalInput> typed;
  const TerminalAnswers answers = ask_terminal(session, query_parser, typed, clock);
  const GraphicsProtocol protocol = answers.protocol;
  const CellShape shape = cell_shape_for(env("FENDRAK_TERMINAL_CELLS"), answers.name, env("TERM"));
  if (protocol == GraphicsProtocol::kitty) {
    session.set_farewell(std::string(kitty_delete_all()));
  }

  console::RunResult result;
  int status = 0;
  bool terminal_closed = false;
  {
    host::ProgramFiber fiber(std::move(program), host::local_seconds_since_midnight());
    fiber.type_answer(answer);
    SoundWatch sound(audio.get());
    fiber.use_audio(&sound);
    TerminalLoop loop(program_name, session, clock, fiber, &sound, protocol, suspend_byte, shape);
    loop.set_pixels(answers.pixels);
    loop.take_input(typed);
    ResizeSignal resize;
    loop.run({stop_requested, wake, resize, jobs});
    fiber.stop();
    result = fiber.result();
    terminal_closed = loop.terminal_closed();
    session.restore();
    loop.report_trace();
  }
  if (result.ended) {
    status = result.exit_code;
  }
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }
  // A terminal that hung up (its reads at an end, its writes failing with EIO) ends the run as
  // the hangup signal does, which may come a moment later or, for a terminal that is not the
  // controlling one, never: 129 and nothing more to say.
  if (const int signal = signals.received(); signal != 0) {
    status = host::signal_exit_status(signal);
  } else if (terminal_closed || session.hung_up()) {
    status = host::signal_exit_status(SIGHUP);
  } else if (session.failed()) {
    std::fprintf(stderr, "%s: cannot write to the terminal: %s\n", program_name,
                 session.write_error().c_str());
    status = 1;
  }
  return status;
}

}  // namespace host::term
