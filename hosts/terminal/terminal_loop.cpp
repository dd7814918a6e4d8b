#include "hosts/terminal/terminal_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "hosts/common/clock.h"
#include "hosts/common/geometry.h"
#include "hosts/terminal/block_area.h"
#include "hosts/terminal/cells.h"

namespace host::term {
namespace {

// How long a notice that does not last stays on the title and the status line.
constexpr auto kNoticeTime = std::chrono::seconds(3);
// The status line: the notice in black on grey, the rest of the row black.
constexpr TermCell kStatusBlank{U' ', 0xAAAAAA, 0x000000};
constexpr std::uint32_t kStatusInk = 0x000000;
constexpr std::uint32_t kStatusPaper = 0xAAAAAA;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

WakePipe::WakePipe() {
  if (pipe(fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  for (const int fd : fds_) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

WakePipe::~WakePipe() {
  for (const int fd : fds_) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void WakePipe::wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(fds_[1], &byte, 1);
}

void WakePipe::drain() {
  char buffer[64];
  while (read(fds_[0], buffer, sizeof buffer) > 0) {
  }
}

TerminalLoop::TerminalLoop(const char* name, TerminalSession& session, host::HostClock& clock,
                           host::ProgramFiber& program, SoundWatch* audio,
                           GraphicsProtocol protocol, int suspend_byte, CellShape shape)
    : name_(name),
      session_(session),
      clock_(clock),
      program_(program),
      audio_(audio),
      protocol_(protocol),
      shape_(shape),
      writer_(colour_depth_from(env("COLORTERM"), env("TERM"))),
      frames_(program,
              [this](const pc::Picture& picture) {
                last_picture_ = &picture;
                show(picture);
              }),
      parser_(suspend_byte) {}

void TerminalLoop::fit_to(TerminalSize size) {
  size_ = size;
  const bool too_small = size.columns < pc::kTextColumns || size.rows < TextView::kRows;
  clock_.hold(host::HostClock::HoldReason::too_small, too_small);
  too_small_ = too_small;
  writer_.invalidate();
  image_shown_ = false;
  if (too_small) {
    // What is needed, and how to leave; the program waits until the terminal is larger.
    const std::string line = std::string(name_) + ": make the terminal at least 80x24 (it is " +
                             std::to_string(size.columns) + "x" + std::to_string(size.rows) + ")";
    out_ += "\x1b[?2026h\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + line + "\r\nCtrl+] quits\x1b[?2026l";
    flush();
    return;
  }
  repaint();
}

void TerminalLoop::repaint() {
  if (last_picture_ != nullptr && !too_small_) {
    show(*last_picture_);
  }
}

void TerminalLoop::show(const pc::Picture& picture) {
  const pc::Display& display = frames_.shown();
  picture_waiting_ = false;
  if (display.mode == pc::DisplayMode::text_80x25) {
    if (image_shown_) {
      writer_.invalidate();
      image_shown_ = false;
    }
    if (kitty_shown_) {
      out_ += kitty_delete(kitty_id_);
      kitty_shown_ = false;
    }
    const std::size_t before = out_.size();
    show_text(display);
    if (out_.size() > before) {
      note_picture_sent(text_sent_);
    }
  } else if (terminal_busy()) {
    // The terminal has not taken the last picture in yet: this one waits, its changes kept. (The
    // frame loop renders no picture meanwhile; this is a picture shown again.)
    painter_.mark(picture);
    picture_waiting_ = true;
    ++pictures_held_;
    return;
  } else if (protocol_ == GraphicsProtocol::half_blocks) {
    const BlockArea area = half_block_area(size_.columns, size_.rows);
    cells_ = painter_.paint(picture, area.columns, area.rows, shape_);
    if (const int row = status_row(); row >= 0) {
      status_cells(cells_, row, area.columns);
    }
    writer_.place(size_.columns, size_.rows, area.top, area.left);
    writer_.frame(cells_, area.columns, area.rows, std::nullopt, out_);
  } else {
    show_image(picture);
  }
  if (display.mode != pc::DisplayMode::text_80x25) {
    // (sent as soon as the interval before it allowed: the program changes its picture faster
    // than the terminal gets it)
    paced_ = Clock::now() < next_picture_at_ + kPacedSlack;
    ask_for_answer();
  }
  flush();
}

std::int64_t TerminalLoop::picture_hold() const {
  // (from the round's start on both clocks, the steady one read first: the same moment however
  // often it is asked in a round, never before the interval's end)
  const auto left = std::chrono::ceil<std::chrono::nanoseconds>(next_picture_at_ - round_start_);
  if (left.count() > 0) {
    return now_ + left.count();
  }
  if (frames_.mode() == pc::DisplayMode::text_80x25) {
    return 0;  // text waits for no answer
  }
  return asked_at_ && terminal_answers_ ? host::FrameLoop::kHeld : 0;  // until the answer comes
}

void TerminalLoop::note_picture_sent(SentPictures& sent) {
  const Clock::time_point now = Clock::now();
  next_picture_at_ = now + kPictureInterval;
  if (sent.count++ == 0) {
    sent.first = now;
  }
  sent.last = now;
}

bool TerminalLoop::input_can_wait() const {
  return paced_ && frames_.mode() != pc::DisplayMode::text_80x25 && asked_at_ &&
         terminal_answers_ && Clock::now() < next_picture_at_;
}

bool TerminalLoop::terminal_busy() const {
  return (asked_at_ && terminal_answers_) || Clock::now() < next_picture_at_;
}

void TerminalLoop::ask_for_answer() {
  note_picture_sent(graphics_sent_);
  if (!terminal_answers_ || asked_at_) {
    return;
  }
  out_ += "\x1b[5n";
  asked_at_ = Clock::now();
}

void TerminalLoop::settle_answer() {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(300);
  std::vector<TerminalInput> inputs;
  while (asked_at_ && terminal_answers_ && !session_.failed()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd in{session_.input_fd(), POLLIN, 0};
    if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) {
      return;
    }
    char buffer[256];
    const ssize_t got = read(session_.input_fd(), buffer, sizeof buffer);
    if (got <= 0) {
      return;
    }
    inputs.clear();
    parser_.feed({buffer, static_cast<std::size_t>(got)}, clock_.elapsed_nanos(), inputs);
    // The answer closes the request; what else came (keys typed meanwhile) is taken as usual.
    const auto answer = std::find_if(inputs.begin(), inputs.end(), [](const TerminalInput& i) {
      return i.kind == TerminalInput::Kind::status_report;
    });
    if (answer != inputs.end()) {
      asked_at_.reset();
      inputs.erase(answer);
    }
    take_input(inputs);
  }
}

void TerminalLoop::take_answer() {
  if (!asked_at_) {
    return;
  }
  answer_times_.push_back(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - *asked_at_).count());
  asked_at_.reset();
  if (picture_waiting_ && !terminal_busy()) {
    repaint();
  }
}

void TerminalLoop::show_text(const pc::Display& display) {
  text_cells(display, host::refreshes_from_nanos(now_), cells_);
  std::optional<CellPosition> cursor = text_cursor(display);
  const int origin_column = (size_.columns - pc::kTextColumns) / 2;
  if (size_.rows < pc::kTextRows) {
    // The view's 24 of the 25 rows, the cursor where the view shows its row.
    const int top = view_.follow(display, now_);
    grid_.assign(cells_.begin() + top * pc::kTextColumns,
                 cells_.begin() + (top + TextView::kRows) * pc::kTextColumns);
    if (cursor) {
      cursor->row -= top;
      if (cursor->row < 0 || cursor->row >= TextView::kRows) {
        cursor.reset();
      }
    }
    writer_.place(size_.columns, size_.rows, 0, origin_column);
    writer_.frame(grid_, pc::kTextColumns, TextView::kRows, cursor, out_);
    return;
  }
  // A larger terminal shows the text screen in its middle, and the status line under it.
  writer_.place(size_.columns, size_.rows, (size_.rows - pc::kTextRows) / 2, origin_column);
  if (size_.rows == pc::kTextRows) {
    writer_.frame(cells_, pc::kTextColumns, pc::kTextRows, cursor, out_);
    return;
  }
  grid_ = cells_;
  grid_.resize(cells_.size() + pc::kTextColumns);
  status_cells(grid_, pc::kTextRows, pc::kTextColumns);
  writer_.frame(grid_, pc::kTextColumns, pc::kTextRows + 1, cursor, out_);
}

int TerminalLoop::status_row() const {
  if (frames_.mode() == pc::DisplayMode::text_80x25) {
    return size_.rows > pc::kTextRows ? (size_.rows - pc::kTextRows) / 2 + pc::kTextRows : -1;
  }
  if (protocol_ == GraphicsProtocol::sixel) {
    return size_.rows - 1;  // kept free of the image
  }
  // Below a picture that leaves the last row of its area black (in half blocks the row of the
  // area's cells, else the terminal's row).
  const BlockArea area = protocol_ == GraphicsProtocol::half_blocks
                             ? half_block_area(size_.columns, size_.rows)
                             : BlockArea{size_.columns, size_.rows, 0, 0};
  const host::Rect frame = host::fit_4_by_3(area.columns, area.rows * 2);
  return frame.y + frame.height <= 2 * (area.rows - 1) ? area.rows - 1 : -1;
}

void TerminalLoop::status_cells(std::vector<TermCell>& cells, int row, int width) const {
  const auto begin = cells.begin() + static_cast<std::ptrdiff_t>(row) * width;
  std::fill(begin, begin + width, kStatusBlank);
  if (notice_.empty()) {
    return;
  }
  const std::string text = " " + notice_ + " ";
  for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(width); ++i) {
    *(begin + static_cast<std::ptrdiff_t>(i)) = {static_cast<char32_t>(text[i]), kStatusInk,
                                                 kStatusPaper};
  }
}

void TerminalLoop::show_image(const pc::Picture& picture) {
  if (!image_shown_) {
    // Black around the image, as around the picture in the window (erasing takes the background
    // colour), then the default colours again.
    out_ += "\x1b[0;40m\x1b[?25l\x1b[2J\x1b[0m";
    image_shown_ = true;
    if (const int row = status_row(); row >= 0 && !notice_.empty()) {
      out_ += "\x1b[" + std::to_string(row + 1) + "H\x1b[30;47m " + notice_ + " \x1b[0m";
    }
  }
  if (protocol_ == GraphicsProtocol::sixel) {
    // Sharp-scaled to the largest 4:3 area of the terminal's pixels, centred.
    const ImagePlace place = sixel_place(pixels_, size_.columns, size_.rows);
    out_ += "\x1b[?2026h\x1b[" + std::to_string(place.row + 1) + ";" +
            std::to_string(place.column + 1) + "H";
    const std::vector<std::uint32_t>& scaled =
        image_scaler_.scale(picture, place.width, place.height);
    out_ += sixel_image(scaled.data(), place.width, place.height);
  } else {
    const host::Rect frame = host::fit_4_by_3(size_.columns, size_.rows * 2);
    out_ += "\x1b[?2026h\x1b[" + std::to_string(frame.y / 2 + 1) + ";" +
            std::to_string(frame.x + 1) + "H";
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

void TerminalLoop::notice(const std::string& text, bool lasting) {
  notice_ = text;
  if (lasting) {
    notice_until_.reset();
  } else {
    notice_until_ = Clock::now() + kNoticeTime;
  }
  write_title();
  // The status line shows it too: an image is drawn again around its new status line.
  image_shown_ = false;
  repaint();
  flush();
}

void TerminalLoop::end_notice_if_due() {
  if (!notice_until_ || Clock::now() < *notice_until_) {
    return;
  }
  notice_until_.reset();
  if (clock_.held(host::HostClock::HoldReason::user)) {
    notice("paused", true);
    return;
  }
  notice_.clear();
  write_title();
  image_shown_ = false;
  repaint();
  flush();
}

void TerminalLoop::write_title() {
  // The title from before was saved on the terminal's title stack when the session began; the
  // session's end brings it back.
  out_ += "\x1b]2;" + std::string(name_);
  if (!notice_.empty()) {
    out_ += ": " + notice_;
  }
  out_ += "\x07";
  title_set_ = true;
}

void TerminalLoop::suspend(JobControl& jobs, bool whole_group) {
  // The program's clock stands still while the process is stopped, so it resumes where it was.
  clock_.hold(host::HostClock::HoldReason::suspended, true);
  flush();
  settle_answer();
  session_.release();
  jobs.stop_now(whole_group);
  resume();
}

void TerminalLoop::resume() {
  session_.retake();
  clock_.hold(host::HostClock::HoldReason::suspended, false);
  if (title_set_) {
    write_title();
  }
  now_ = clock_.elapsed_nanos();
  fit_to(session_.size());
  flush();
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
  const double seconds = static_cast<double>(clock_.elapsed_nanos()) / 1e9;
  std::fprintf(stderr,
               "host: %llu rounds, %.1f a second; %.1f a second woke while the picture was held\n",
               static_cast<unsigned long long>(rounds_), static_cast<double>(rounds_) / seconds,
               static_cast<double>(held_steps_) / seconds);
  for (const auto& [sent, kind] :
       {std::pair{&graphics_sent_, "graphics"}, std::pair{&text_sent_, "text"}}) {
    if (sent->count > 1) {
      const double span = std::chrono::duration<double>(sent->last - sent->first).count();
      std::fprintf(stderr, "host: %llu %s pictures sent, %.1f a second\n",
                   static_cast<unsigned long long>(sent->count), kind,
                   static_cast<double>(sent->count - 1) / span);
    }
  }
  std::vector<std::int64_t> answers = answer_times_;
  std::sort(answers.begin(), answers.end());
  if (!answers.empty()) {
    std::fprintf(stderr,
                 "host: %zu pictures answered: median %.3f ms, max %.3f ms; %llu pictures held "
                 "back\n",
                 answers.size(), static_cast<double>(answers[answers.size() / 2]) / 1e6,
                 static_cast<double>(answers.back()) / 1e6,
                 static_cast<unsigned long long>(pictures_held_));
  }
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
    } else if (input.kind == TerminalInput::Kind::status_report) {
      take_answer();
    } else if (input.kind == TerminalInput::Kind::host_key) {
      switch (input.host_key) {
        case TerminalHostKey::quit:
          quit_ = true;
          break;
        case TerminalHostKey::pause: {
          const bool pause = !clock_.held(host::HostClock::HoldReason::user);
          clock_.hold(host::HostClock::HoldReason::user, pause);
          notice(pause ? "paused" : "resumed", pause);
          break;
        }
        case TerminalHostKey::mute:
          muted_ = !muted_;
          if (audio_ != nullptr) {
            audio_->set_muted(muted_);
          }
          notice(muted_ ? "muted" : "sound on", false);
          break;
        case TerminalHostKey::suspend:
          suspend_wanted_ = true;
          break;
      }
    }
  }
}

std::int64_t TerminalLoop::view_deadline() const {
  const bool viewed =
      !too_small_ && size_.rows < pc::kTextRows && frames_.mode() == pc::DisplayMode::text_80x25;
  return viewed ? view_.deadline() : -1;
}

std::int64_t TerminalLoop::timeout_nanos(std::int64_t deadline) const {
  std::int64_t timeout = -1;
  if (deadline != host::FrameLoop::kNoDeadline) {
    timeout = std::max<std::int64_t>(0, deadline - clock_.elapsed_nanos());
  }
  using Moment = std::optional<Clock::time_point>;
  const Moment answer_due = asked_at_ ? Moment(*asked_at_ + kAnswerTimeout) : Moment();
  // (a picture that waits for an answer goes when the answer comes)
  const bool answer_open = asked_at_ && terminal_answers_;
  const Moment picture_due = picture_waiting_ && !answer_open ? Moment(next_picture_at_) : Moment();
  // (input left unread is read once the interval is over)
  const Moment input_due = input_can_wait() ? Moment(next_picture_at_) : Moment();
  for (const Moment& until : {notice_until_, answer_due, picture_due, input_due}) {
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::nanoseconds>(*until - Clock::now()).count();
      const std::int64_t wait = std::max<std::int64_t>(0, left);
      timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
  }
  return timeout;
}

bool TerminalLoop::read_input() {
  char buffer[4096];
  const ssize_t got = read(session_.input_fd(), buffer, sizeof buffer);
  if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN))) {
    terminal_closed_ = true;
    return false;
  }
  if (got > 0) {
    inputs_.clear();
    parser_.feed({buffer, static_cast<std::size_t>(got)}, clock_.elapsed_nanos(), inputs_);
    take_input(inputs_);
  }
  return true;
}

void TerminalLoop::run(LoopSignals signals) {
  fit_to(session_.size());
  // Whether the resize and job control pipes may hold signals: at first, after poll() saw them
  // readable or was interrupted, and after a stop; else they are not read (two reads a round).
  bool signals_due = true;
  while (!quit_ && !program_.done() && !signals.stop_requested && !session_.failed()) {
    ++rounds_;
    round_start_ = Clock::now();
    now_ = clock_.elapsed_nanos();
    const bool take_signals = std::exchange(signals_due, false);
    if (take_signals && signals.resize.take()) {
      fit_to(session_.size());
    }
    const JobControl::Event job = take_signals ? signals.jobs.take() : JobControl::Event::none;
    if (job == JobControl::Event::stop || suspend_wanted_) {
      suspend_wanted_ = false;
      suspend(signals.jobs, job != JobControl::Event::stop);
      signals_due = true;
      continue;
    }
    if (job == JobControl::Event::resume) {
      resume();
      signals_due = true;
      continue;
    }
    inputs_.clear();
    parser_.expire(now_, inputs_);
    take_input(inputs_);
    end_notice_if_due();
    // A view that waits to move is shown again when it may.
    if (view_deadline() >= 0 && now_ >= view_deadline()) {
      repaint();
    }
    if (asked_at_ && Clock::now() - *asked_at_ >= kAnswerTimeout) {
      // No answer: a terminal that does not answer status requests gets pictures unpaced.
      terminal_answers_ = false;
      asked_at_.reset();
    }
    if (picture_waiting_ && !terminal_busy()) {
      repaint();
    }
    if (input_left_ && !input_can_wait()) {
      // The input left unread while the interval ran (the answer, mostly) is read before this
      // round, so that the round can send the picture.
      input_left_ = false;
      pollfd in{session_.input_fd(), POLLIN, 0};
      if (poll(&in, 1, 0) > 0 && !read_input()) {
        break;
      }
    }
    frames_.hold_pictures_until(picture_hold());
    const std::int64_t frame_deadline =
        too_small_ ? host::FrameLoop::kNoDeadline : frames_.step(now_);
    if (program_.done() || quit_ || session_.failed()) {
      break;
    }
    std::int64_t deadline = frame_deadline;
    // While no tones play, the rounds before a held picture may go: the program catches up in
    // the round where the hold ends, and shows the same picture of that moment.
    const std::int64_t hold = picture_hold();
    if (hold > now_ && deadline != host::FrameLoop::kNoDeadline && deadline < hold &&
        (audio_ == nullptr || !audio_->plays())) {
      deadline = hold == host::FrameLoop::kHeld ? host::FrameLoop::kNoDeadline : hold;
    }
    for (const std::int64_t other : {parser_.deadline(), view_deadline()}) {
      if (other >= 0 && (deadline == host::FrameLoop::kNoDeadline || other < deadline)) {
        deadline = other;
      }
    }
    // While the next picture must wait out its interval anyway, the terminal's answer to the last
    // one (and any key typed meanwhile, whose change could not be shown sooner) is read once the
    // interval is over: no wake for it.
    input_left_ = input_can_wait();
    pollfd fds[4] = {{input_left_ ? -1 : session_.input_fd(), POLLIN, 0},
                     {signals.wake.fd(), POLLIN, 0},
                     {signals.resize.fd(), POLLIN, 0},
                     {signals.jobs.fd(), POLLIN, 0}};
    // (a wake for the program's next step while its picture is still held)
    const bool held_step = deadline == frame_deadline &&
                           frame_deadline != host::FrameLoop::kNoDeadline &&
                           frame_deadline < picture_hold();
    // (to the nanosecond: a wait rounded up to whole milliseconds would stretch each interval)
    const std::int64_t timeout = timeout_nanos(deadline);
    const timespec wait{static_cast<time_t>(timeout / 1'000'000'000),
                        static_cast<long>(timeout % 1'000'000'000)};
    const int ready = ppoll(fds, 4, timeout >= 0 ? &wait : nullptr, nullptr);
    if (ready < 0) {
      signals_due = true;
      continue;  // a signal; the flags say what it was
    }
    signals_due = ((fds[2].revents | fds[3].revents) & (POLLIN | POLLHUP | POLLERR)) != 0;
    // (or a wake for the end of the interval before the next picture that came before its end)
    const bool early = deadline == hold && Clock::now() < next_picture_at_;
    if (ready == 0 && (held_step || early)) {
      ++held_steps_;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !read_input()) {
      break;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      signals.wake.drain();
    }
  }
  flush();
  settle_answer();
}

}  // namespace host::term
