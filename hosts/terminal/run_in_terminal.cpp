// The terminal host's loop: one thread steps the program's fiber, waits in poll() for typed bytes,
// a signal or the next frame, turns bytes into key strokes and writes each frame's changes to the
// terminal.
#include "hosts/terminal/run_in_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/geometry.h"
#include "hosts/common/host_clock.h"
#include "hosts/common/program_fiber.h"
#include "hosts/common/stop_signals.h"
#include "hosts/terminal/cells.h"
#include "hosts/terminal/images.h"
#include "hosts/terminal/key_parser.h"
#include "hosts/terminal/terminal_session.h"

namespace console {
namespace {

// How long the host waits for the terminal to answer its graphics questions.
constexpr std::int64_t kReplyTimeoutNanos = 500'000'000;

// A pipe whose read end wakes poll(); written from any thread (the stop signals' watcher).
class WakePipe {
 public:
  WakePipe() {
    if (pipe(fds_) != 0) {
      fds_[0] = fds_[1] = -1;
      return;
    }
    for (const int fd : fds_) {
      fcntl(fd, F_SETFL, O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  ~WakePipe() {
    for (const int fd : fds_) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int fd() const { return fds_[0]; }
  void wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(fds_[1], &byte, 1);
  }
  void drain() {
    char buffer[64];
    while (read(fds_[0], buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The picture protocol: FENDRAK_TERMINAL_GRAPHICS (blocks, sixel or kitty) when set, else what
// the terminal answers. Bytes typed meanwhile go to the parser's output as keys.
GraphicsProtocol ask_graphics(TerminalSession& session, KeyParser& parser,
                              std::vector<TerminalInput>& typed, const HostClock& clock) {
  const std::string chosen = env("FENDRAK_TERMINAL_GRAPHICS");
  if (chosen == "blocks") {
    return GraphicsProtocol::half_blocks;
  }
  if (chosen == "sixel") {
    return GraphicsProtocol::sixel;
  }
  if (chosen == "kitty") {
    return GraphicsProtocol::kitty;
  }
  if (!session.write_all(graphics_query())) {
    return GraphicsProtocol::half_blocks;
  }
  bool kitty_ok = false;
  const std::int64_t give_up = clock.elapsed_nanos() + kReplyTimeoutNanos;
  std::vector<TerminalInput> inputs;
  while (true) {
    const std::int64_t left = give_up - clock.elapsed_nanos();
    pollfd in{session.input_fd(), POLLIN, 0};
    if (left <= 0 || poll(&in, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) {
      return GraphicsProtocol::half_blocks;
    }
    char buffer[256];
    const ssize_t got = read(session.input_fd(), buffer, sizeof buffer);
    if (got <= 0) {
      return GraphicsProtocol::half_blocks;
    }
    inputs.clear();
    parser.feed({buffer, static_cast<std::size_t>(got)}, clock.elapsed_nanos(), inputs);
    for (const TerminalInput& input : inputs) {
      if (input.kind == TerminalInput::Kind::graphics_reply) {
        kitty_ok = kitty_ok || acknowledges_query(input.text);
      } else if (input.kind == TerminalInput::Kind::device_attributes) {
        return protocol_from_replies(kitty_ok, input.text);
      } else {
        typed.push_back(input);
      }
    }
  }
}

class TerminalLoop {
 public:
  TerminalLoop(const char* name, TerminalSession& session, HostClock& clock, ProgramFiber& program,
               AudioOutput* audio, GraphicsProtocol protocol)
      : name_(name),
        session_(session),
        clock_(clock),
        program_(program),
        audio_(audio),
        protocol_(protocol),
        writer_(colour_depth_from(env("COLORTERM"), env("TERM"))),
        frames_(program, [this](const Picture& picture) { show(picture); }) {}

  // Runs until the program is over, the quit key, a stop signal or a failed write.
  void run(const std::atomic<bool>& stop_requested, WakePipe& wake, ResizeSignal& resize);
  void take_input(const std::vector<TerminalInput>& inputs);
  bool quit() const { return quit_; }
  bool terminal_closed() const { return terminal_closed_; }
  // What the terminal needs sent before it is restored.
  std::string farewell() const {
    return kitty_shown_ ? std::string(kitty_delete_all()) : std::string();
  }

 private:
  void fit_to(TerminalSize size);
  void show(const Picture& picture);
  void show_image(const Picture& picture);
  void flush();

 public:
  // Notes the loop's figures on standard error when FENDRAK_HOST_TRACE is 1.
  void report_trace() const;

 private:
  const char* name_;
  TerminalSession& session_;
  HostClock& clock_;
  ProgramFiber& program_;
  AudioOutput* audio_;
  GraphicsProtocol protocol_;
  ScreenWriter writer_;
  FrameLoop frames_;
  KeyParser parser_;
  TerminalSize size_;
  bool too_small_ = false;
  bool muted_ = false;
  bool quit_ = false;
  bool terminal_closed_ = false;
  std::int64_t now_ = 0;
  std::string out_;
  std::vector<TermCell> cells_;
  AreaScaler scaler_;
  std::vector<TerminalInput> inputs_;
  bool image_shown_ = false;  // the screen shows a picture as an image, not cells
  bool kitty_shown_ = false;
  std::uint32_t kitty_id_ = 0;
  // For the trace (FENDRAK_HOST_TRACE=1): bytes written, and the time from a key stroke read to
  // the next write, which shows the change the key made.
  std::uint64_t bytes_written_ = 0;
  std::int64_t key_waiting_since_ = -1;
  std::vector<std::int64_t> key_latencies_;
};

void TerminalLoop::fit_to(TerminalSize size) {
  size_ = size;
  const bool too_small = size.columns < kTextColumns || size.rows < kTextRows;
  clock_.hold(HostClock::HoldReason::too_small, too_small);
  too_small_ = too_small;
  if (too_small) {
    // One line that says what is needed; the program waits until the terminal is larger.
    const std::string line = std::string(name_) + ": make the terminal at least 80x25 (it is " +
                             std::to_string(size.columns) + "x" + std::to_string(size.rows) + ")";
    out_ += "\x1b[?2026h\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + line + "\x1b[?2026l";
    writer_.invalidate();
    image_shown_ = false;
    flush();
    return;
  }
  writer_.invalidate();
  image_shown_ = false;
  frames_.redraw();
}

void TerminalLoop::show(const Picture& picture) {
  const Display& display = frames_.shown();
  if (display.mode == DisplayMode::text_80x25) {
    if (image_shown_) {
      writer_.invalidate();
      if (kitty_shown_) {
        out_ += kitty_delete(kitty_id_);
      }
      image_shown_ = false;
    }
    text_cells(display, refreshes_from_nanos(now_), cells_);
    // A larger terminal shows the text screen in its middle.
    writer_.place(size_.columns, size_.rows, (size_.rows - kTextRows) / 2,
                  (size_.columns - kTextColumns) / 2);
    writer_.frame(cells_, kTextColumns, kTextRows, text_cursor(display), out_);
  } else if (protocol_ == GraphicsProtocol::half_blocks) {
    half_block_cells(picture, size_.columns, size_.rows, scaler_, cells_);
    writer_.place(size_.columns, size_.rows, 0, 0);
    writer_.frame(cells_, size_.columns, size_.rows, std::nullopt, out_);
  } else {
    show_image(picture);
  }
  flush();
}

void TerminalLoop::show_image(const Picture& picture) {
  if (!image_shown_) {
    out_ += "\x1b[0m\x1b[?25l\x1b[2J";
    image_shown_ = true;
  }
  const Rect frame = fit_4_by_3(size_.columns, size_.rows * 2);
  out_ += "\x1b[?2026h\x1b[" + std::to_string(frame.y / 2 + 1) + ";" + std::to_string(frame.x + 1) +
          "H";
  if (protocol_ == GraphicsProtocol::sixel) {
    // 640x200 and 320x200 lines twice, 320 columns twice, for the 4:3 shape.
    const int y_repeat = picture.height <= 200 ? 2 : 1;
    const int x_repeat = picture.width <= 320 ? 2 : 1;
    out_ += sixel_image(picture, x_repeat, y_repeat);
  } else {
    // Two ids taken in turn: the new image is placed before the old one goes, so nothing flickers.
    const std::uint32_t old_id = kitty_id_;
    kitty_id_ = kitty_id_ == 1 ? 2 : 1;
    out_ += kitty_image(picture, kitty_id_, frame.width, frame.height / 2);
    if (kitty_shown_) {
      out_ += kitty_delete(old_id);
    }
    kitty_shown_ = true;
  }
  out_ += "\x1b[?2026l";
}

void TerminalLoop::flush() {
  if (out_.empty()) {
    return;
  }
  session_.write_all(out_);
  bytes_written_ += out_.size();
  out_.clear();
  if (key_waiting_since_ >= 0) {
    key_latencies_.push_back(clock_.elapsed_nanos() - key_waiting_since_);
    key_waiting_since_ = -1;
  }
}

void TerminalLoop::report_trace() const {
  if (env("FENDRAK_HOST_TRACE") != "1") {
    return;
  }
  std::vector<std::int64_t> sorted = key_latencies_;
  std::sort(sorted.begin(), sorted.end());
  std::fprintf(stderr, "host: %llu frames, %llu bytes written in %.3f s\n",
               static_cast<unsigned long long>(frames_.frames()),
               static_cast<unsigned long long>(bytes_written_),
               static_cast<double>(clock_.elapsed_nanos()) / 1e9);
  if (!sorted.empty()) {
    std::fprintf(stderr, "host: key to written change: median %.3f ms, max %.3f ms (%zu keys)\n",
                 static_cast<double>(sorted[sorted.size() / 2]) / 1e6,
                 static_cast<double>(sorted.back()) / 1e6, sorted.size());
  }
}

void TerminalLoop::take_input(const std::vector<TerminalInput>& inputs) {
  for (const TerminalInput& input : inputs) {
    if (input.kind == TerminalInput::Kind::key) {
      // A stroke the full keyboard buffer cannot take is lost with a short beep, as on the PC.
      if (!frames_.push_key(input.key, clock_.elapsed_nanos()) && audio_ != nullptr) {
        audio_->beep();
      }
      if (key_waiting_since_ < 0) {
        key_waiting_since_ = clock_.elapsed_nanos();
      }
    } else if (input.kind == TerminalInput::Kind::host_key) {
      switch (input.host_key) {
        case TerminalHostKey::quit:
          quit_ = true;
          break;
        case TerminalHostKey::pause:
          clock_.hold(HostClock::HoldReason::user, !clock_.held(HostClock::HoldReason::user));
          break;
        case TerminalHostKey::mute:
          muted_ = !muted_;
          if (audio_ != nullptr) {
            audio_->set_muted(muted_);
          }
          break;
      }
    }
  }
}

void TerminalLoop::run(const std::atomic<bool>& stop_requested, WakePipe& wake,
                       ResizeSignal& resize) {
  fit_to(session_.size());
  while (!quit_ && !program_.done() && !stop_requested && !session_.failed()) {
    now_ = clock_.elapsed_nanos();
    if (resize.take()) {
      fit_to(session_.size());
    }
    inputs_.clear();
    parser_.expire(now_, inputs_);
    take_input(inputs_);
    const std::int64_t frame_deadline = too_small_ ? FrameLoop::kNoDeadline : frames_.step(now_);
    if (program_.done() || quit_ || session_.failed()) {
      break;
    }
    std::int64_t deadline = frame_deadline;
    const std::int64_t key_deadline = parser_.deadline();
    if (key_deadline >= 0 && (deadline == FrameLoop::kNoDeadline || key_deadline < deadline)) {
      deadline = key_deadline;
    }
    int timeout_ms = -1;
    if (deadline != FrameLoop::kNoDeadline) {
      timeout_ms = static_cast<int>(
          std::max<std::int64_t>(0, (deadline - clock_.elapsed_nanos() + 999'999) / 1'000'000));
    }
    pollfd fds[3] = {
        {session_.input_fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}, {resize.fd(), POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) < 0) {
      continue;  // a signal; the flags say what it was
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[4096];
      const ssize_t got = read(session_.input_fd(), buffer, sizeof buffer);
      if (got <= 0 && !(got < 0 && errno == EINTR)) {
        terminal_closed_ = true;
        break;
      }
      if (got > 0) {
        inputs_.clear();
        parser_.feed({buffer, static_cast<std::size_t>(got)}, clock_.elapsed_nanos(), inputs_);
        take_input(inputs_);
      }
    }
    if ((fds[1].revents & POLLIN) != 0) {
      wake.drain();
    }
  }
}

}  // namespace

int run_in_terminal(const char* program_name, Program program, const AudioFactory& open_audio) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: --terminal needs a terminal on standard input and output\n",
                 program_name);
    return 2;
  }
  // The audio device is opened before the screen is taken over, so that its one line about a
  // missing device stays readable on the screen from before.
  std::unique_ptr<AudioOutput> audio = open_audio ? open_audio() : nullptr;

  WakePipe wake;
  // The program's clock, which the audio device's callback reads too.
  HostClock clock;
  if (audio != nullptr) {
    audio->set_clock([&clock] { return clock.now_cycles(); });
  }

  TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
  if (!session.ok()) {
    std::fprintf(stderr, "%s: %s\n", program_name, session.error().c_str());
    return 1;
  }
  KeyParser query_parser;
  std::vector<TerminalInput> typed;
  const GraphicsProtocol protocol = ask_graphics(session, query_parser, typed, clock);

  std::atomic<bool> stop_requested{false};
  RunResult result;
  int status = 0;
  int signal_received = 0;
  bool terminal_closed = false;
  {
    ProgramFiber fiber(std::move(program), local_seconds_since_midnight());
    fiber.use_audio(audio.get());
    TerminalLoop loop(program_name, session, clock, fiber, audio.get(), protocol);
    loop.take_input(typed);
    ResizeSignal resize;
    {
      StopSignals signals([&](int) {
        stop_requested = true;
        wake.wake();
      });
      loop.run(stop_requested, wake, resize);
      signal_received = signals.received();
      fiber.stop();
      result = fiber.result();
    }
    terminal_closed = loop.terminal_closed();
    session.set_farewell(loop.farewell());
    session.restore();
    loop.report_trace();
  }
  if (result.ended) {
    status = result.exit_code;
  }
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }
  if (signal_received != 0) {
    status = signal_exit_status(signal_received);
  } else if (session.failed()) {
    std::fprintf(stderr, "%s: cannot write to the terminal: %s\n", program_name,
                 session.write_error().c_str());
    status = 1;
  } else if (terminal_closed) {
    std::fprintf(stderr, "%s: the terminal closed\n", program_name);
    status = 1;
  }
  return status;
}

}  // namespace console
