// The terminal host's one loop: it steps the program's fiber, waits in poll() for typed bytes, a
// signal or the next frame, turns bytes into key strokes, writes each frame's changes to the
// terminal, and gives the terminal back while the program is suspended.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/audio_output.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/host_clock.h"
#include "hosts/common/program_fiber.h"
#include "hosts/terminal/block_cells.h"
#include "hosts/terminal/cells.h"
#include "hosts/terminal/images.h"
#include "hosts/terminal/job_control.h"
#include "hosts/terminal/key_parser.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/sound_watch.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/text_view.h"

namespace host::term {

// A pipe whose read end wakes poll(); written from any thread (the stop signals' watcher).
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int fd() const { return fds_[0]; }
  void wake();
  void drain();

 private:
  int fds_[2] = {-1, -1};
};

// The descriptors and flags the loop waits on besides the terminal.
struct LoopSignals {
  const std::atomic<bool>& stop_requested;
  WakePipe& wake;
  ResizeSignal& resize;
  JobControl& jobs;
};

class TerminalLoop {
 public:
  // suspend_byte: the byte of the host's suspend key, or -1 (see KeyParser).
  TerminalLoop(const char* name, TerminalSession& session, host::HostClock& clock,
               host::ProgramFiber& program, SoundWatch* audio, GraphicsProtocol protocol,
               int suspend_byte, CellShape shape = CellShape::quadrants);

  // How long the loop waits for the answer to its status request after a picture before it takes
  // the terminal for one that does not answer, and sends pictures unpaced.
  static constexpr std::chrono::seconds kAnswerTimeout{1};
  // The shortest time between two pictures: what the eye takes for motion, at a cost to the
  // terminal (a multiplexer wakes for every write and parses every byte) that a background
  // program may have. A text picture after a longer pause (a typed key's change) goes at once.
  static constexpr std::chrono::microseconds kPictureInterval{1'000'000 / 30};

  // Runs until the program is over, the quit key, a stop signal or a failed write.
  void run(LoopSignals signals);
  void take_input(const std::vector<TerminalInput>& inputs);
  // What the terminal said of its size in pixels, for sixel images.
  void set_pixels(const TerminalPixels& pixels) { pixels_ = pixels; }
  bool terminal_closed() const { return terminal_closed_; }
  // Notes the loop's figures on standard error when FENDRAK_HOST_TRACE is 1.
  void report_trace() const;

 private:
  using Clock = std::chrono::steady_clock;

  void fit_to(TerminalSize size);
  // Shows the last picture again (the screen was cleared, the status line or the view changed).
  void repaint();
  void show(const pc::Picture& picture);
  void show_text(const pc::Display& display);
  void show_image(const pc::Picture& picture);
  // The last row of the terminal when the picture leaves it free for the status line, else -1.
  int status_row() const;
  // Fills row `row` of a grid `width` cells wide with the status line.
  void status_cells(std::vector<TermCell>& cells, int row, int width) const;
  void flush();
  // After a picture: a status request, whose answer says the terminal has taken the picture in.
  // Until then, pictures are not sent; the last one goes when the answer comes.
  void ask_for_answer();
  void take_answer();
  // Before the terminal is given back (at the end, or to stop): waits a moment for the answer to
  // an open status request, which would otherwise reach whatever reads the terminal next.
  void settle_answer();
  // Whether a picture must wait for the terminal.
  bool terminal_busy() const;
  // Until when the frame loop renders no picture (on the program's clock, from now_): until the
  // interval between pictures, and in graphics modes the answer to the status request, has
  // passed; 0 for no hold.
  std::int64_t picture_hold() const;
  // Pictures of one kind sent, for the trace's rate.
  struct SentPictures {
    std::uint64_t count = 0;
    Clock::time_point first{};
    Clock::time_point last{};
  };
  // A picture went out: the next waits out the interval; it is counted in `sent`.
  void note_picture_sent(SentPictures& sent);
  // Whether the terminal's input is left unread for now: an answer is awaited in a graphics mode
  // while the interval before the next picture has not passed, and the pictures come as fast as
  // the intervals let them (else the answer's own wake costs less than one at the interval's end).
  bool input_can_wait() const;
  // Reads what the terminal sent and takes it in; false when the terminal is gone.
  bool read_input();
  // Says what a host key did in the terminal's title, and on the status line where there is
  // room, for a few seconds or (lasting) until the next notice.
  void notice(const std::string& text, bool lasting);
  void end_notice_if_due();
  void write_title();
  // Gives the terminal back, stops until continued, and takes it again.
  void suspend(JobControl& jobs, bool whole_group);
  // Takes the terminal again after a stop: its modes, the screen, the title, every cell.
  void resume();
  // When the 24-row view may move without a new picture, or -1.
  std::int64_t view_deadline() const;
  // How long poll() may wait, in nanoseconds: until the deadline (nanoseconds on the program's
  // clock, or FrameLoop::kNoDeadline) or the notice's end, whichever comes first; -1 for no end.
  std::int64_t timeout_nanos(std::int64_t deadline) const;

  const char* name_;
  TerminalSession& session_;
  host::HostClock& clock_;
  host::ProgramFiber& program_;
  SoundWatch* audio_;
  GraphicsProtocol protocol_;
  CellShape shape_;
  ScreenWriter writer_;
  host::FrameLoop frames_;
  BlockPainter painter_;
  TerminalPixels pixels_;
  AreaScaler image_scaler_;  // sixel images, sharp-scaled to the terminal's pixels
  const pc::Picture* last_picture_ = nullptr;  // the frame loop's, as last shown
  KeyParser parser_;
  TextView view_;
  TerminalSize size_;
  bool too_small_ = false;
  bool muted_ = false;
  bool quit_ = false;
  bool suspend_wanted_ = false;
  bool terminal_closed_ = false;
  std::int64_t now_ = 0;             // the program's clock at the round's start
  Clock::time_point round_start_{};  // the steady clock there, read just before
  std::string out_;
  std::vector<TermCell> cells_;
  std::vector<TermCell> grid_;
  std::vector<TerminalInput> inputs_;
  // Pacing: when the status request after the last picture went out (-1 when none is open),
  // whether a picture waits for its answer, and whether the terminal answers at all.
  std::optional<std::chrono::steady_clock::time_point> asked_at_;
  bool picture_waiting_ = false;
  std::chrono::steady_clock::time_point next_picture_at_{};
  bool terminal_answers_ = true;
  bool input_left_ = false;  // the last poll left the terminal's input unread
  // Whether the last picture went within kPacedSlack of the end of the interval before it.
  bool paced_ = false;
  static constexpr std::chrono::milliseconds kPacedSlack{4};
  std::uint64_t pictures_held_ = 0;
  SentPictures graphics_sent_;
  SentPictures text_sent_;
  std::vector<std::int64_t> answer_times_;
  bool image_shown_ = false;  // the screen shows a picture as an image, not cells
  bool kitty_shown_ = false;
  std::uint32_t kitty_id_ = 0;
  // The notice on the title and status line; the title is the program's name once one ended.
  std::string notice_;
  std::optional<Clock::time_point> notice_until_;
  bool title_set_ = false;
  // For the trace (FENDRAK_HOST_TRACE=1): bytes written, and the time from a key stroke read to
  // the next write, which shows the change the key made.
  std::uint64_t bytes_written_ = 0;
  std::uint64_t rounds_ = 0;  // the loop's rounds (each after a wake but the first)
  // Of them, those that woke while the picture was still held: to step the program, or for the
  // end of the interval before the next picture, before it ended.
  std::uint64_t held_steps_ = 0;
  std::int64_t key_waiting_since_ = -1;
  std::vector<std::int64_t> key_latencies_;
};

}  // namespace host::term
