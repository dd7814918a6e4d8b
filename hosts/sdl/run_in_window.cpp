// The window host: one loop on the main thread steps the program's fiber, shows its pictures at
// the display's refresh rate and turns window events into key strokes; only the audio device's
// callback runs on a thread of its own.
#include "hosts/sdl/run_in_window.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "hosts/common/capture_file.h"
#include "hosts/common/clock.h"
#include "hosts/common/frame_loop.h"
#include "hosts/common/gif_recorder.h"
#include "hosts/common/host_clock.h"
#include "hosts/common/program_fiber.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/shown_picture.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/video_worker.h"
#include "hosts/common/wav_recorder.h"
#include "hosts/sdl/audio.h"
#include "hosts/sdl/compose_cache.h"
#include "hosts/sdl/event_wait.h"
#include "hosts/sdl/key_gate.h"
#include "hosts/sdl/keys.h"
#include "hosts/sdl/session_bus.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/x11.h"

namespace host::sdl {
namespace {

std::int64_t realtime_nanos() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * host::kNanosPerSecond + now.tv_nsec;
}

// The program whose window is open; read when the process is made to leave from inside a library.
std::atomic<const char*> running_program{nullptr};

// The loop whose recordings are completed when the process must leave at once.
class WindowLoop;
std::atomic<WindowLoop*> running_loop{nullptr};
void complete_recordings_of(WindowLoop& loop);

// Losing the display server makes its client library end the process from the main thread, while
// the program's fiber is suspended in the middle of its run. Static destructors must not free the
// state it holds, so the process leaves at once, with a line that says why.
[[noreturn]] void leave_for_lost_display() {
  const char* name = running_program.load();
  // The recordings are on files alone: they are completed as on any other end.
  if (WindowLoop* loop = running_loop.exchange(nullptr)) {
    complete_recordings_of(*loop);
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: the display closed\n", name != nullptr ? name : "program");
  _exit(1);
}

void leave_if_still_running() {
  if (running_program.load() != nullptr) {
    leave_for_lost_display();
  }
}

int on_x11_io_error(void* /*display*/) { leave_for_lost_display(); }

// The X11 client library's handler for a lost connection prints its own lines and calls exit; this
// one says it in one line and leaves without running destructors. The library is the one SDL has
// loaded already, so nothing of X11 is linked in.
void catch_lost_x11_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") {
    return;
  }
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) {
    return;
  }
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    set(on_x11_io_error);
  }
  dlclose(x11);
}

class WindowLoop {
 public:
  // open_audio is called once, after the first frame or when the program waits for the device;
  // it gives the audio output.
  WindowLoop(const char* program_name, const host::RealTimeOptions& options, Window& window,
             host::HostClock& clock, host::ProgramFiber& program,
             std::function<host::AudioOutput*()> open_audio, host::SettingsFile* settings)
      : program_name_(program_name),
        capture_dir_(options.captures.folder.empty() ? std::filesystem::current_path()
                                                     : options.captures.folder),
        window_(window),
        clock_(clock),
        program_(program),
        frames_(program, [this](const pc::Picture& picture) { show(picture); }),
        events_(window.sdl_window()),
        open_audio_(std::move(open_audio)),
        muted_(options.sound.muted),
        clip_gif_(options.captures.video_gif),
        screenshot_size_(options.captures.screenshot_size),
        settings_(settings),
        start_size_(window.windowed_size()) {
    clip_settings_.format = options.captures.video_format;
    clip_settings_.width = options.captures.video_width;
    clip_settings_.height = options.captures.video_height;
    clip_settings_.scale = options.window.scale;
    clip_settings_.threads = false;
    const char* trace = std::getenv("FENDRAK_HOST_TRACE");
    trace_ = trace != nullptr && std::string(trace) == "1";
    window_.overlay().set_muted(muted_);
  }

  ~WindowLoop() {
    running_loop = nullptr;
    stop_recordings();
    keep_window_size();
    if (trace_) {
      std::fprintf(stderr, "host: %llu frames shown\n",
                   static_cast<unsigned long long>(frames_.frames()));
    }
  }

  // Runs until the window closes or the program is over (after an error stop: until a key too).
  void run();
  // Completes the recordings that are running without a word to the window, whose display is
  // gone; a failure goes to standard error.
  void complete_recordings();
  // Ends the loop from any thread (a stop signal).
  void quit_from_outside() {
    outside_quit_ = true;
    events_.wake();
  }

 private:
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void show(const pc::Picture& picture);
  void act(host::HostKey key);
  void save_screenshot_now();
  void toggle_sound_recording();
  void toggle_video_recording();
  void toggle_clip_recording();
  // Lets the audio device's samples into the tap while a recording takes them, from the first
  // recording that does to the last; the device's rate, or 0 without a device.
  int use_tap();
  void release_tap();
  void toggle_pause();
  void drain_sound();
  void stop_recordings();
  // Says what happened in the window's title for a few seconds (or, with lasting, until the next
  // notice); a failure also goes to standard error.
  void notice(const std::string& text, bool lasting = false);
  // Draws the overlay as it is now (its marks from the state of the recordings, mute and pause)
  // and notes when it changes next by itself.
  void update_overlay();
  void failure(const std::string& text);
  // Says where a finished recording went, or why it failed.
  void recording_ended(const host::CaptureResult& result);
  // Writes the settings file with what the user has changed (a failure is said once).
  void save_settings();
  // A window the user gave another size starts with that size next time.
  void keep_window_size();
  void push_key(pc::KeyStroke key);
  void open_audio();
  std::int64_t now_cycles() const { return clock_.now_cycles(); }

  const char* program_name_;
  const std::filesystem::path capture_dir_;
  Window& window_;
  host::HostClock& clock_;
  host::ProgramFiber& program_;
  host::FrameLoop frames_;
  EventWait events_;
  std::function<host::AudioOutput*()> open_audio_;
  host::AudioOutput* audio_ = nullptr;
  bool muted_ = false;
  host::SampleTap sound_tap_;
  std::vector<std::int16_t> sound_buffer_;
  std::optional<host::WavRecorder> sound_recording_;
  std::optional<host::GifRecorder> video_recording_;
  // Ctrl+F7's video with sound, unless it records a GIF.
  bool clip_gif_ = false;
  host::VideoSettings clip_settings_;
  std::optional<host::VideoWorker> clip_recording_;
  std::int64_t clip_start_ = 0;
  int tap_rate_ = 0;
  int tap_users_ = 0;
  std::optional<host::HostClock::Clock::time_point> notice_until_;
  std::optional<host::Overlay::Clock::time_point> overlay_change_;
  bool trace_ = false;
  bool quit_ = false;
  std::atomic<bool> outside_quit_{false};
  bool waiting_for_key_ = false;  // an error message is shown until a key or close
  KeyGate key_gate_;
  std::set<std::string> reported_;
  host::ScreenshotSize screenshot_size_;
  host::SettingsFile* settings_;
  std::optional<host::LastingSettings> saved_;  // what the settings file holds, once written
  host::Size start_size_;
};

void WindowLoop::run() {
  running_loop = this;
  while (!quit_ && !outside_quit_) {
    const std::int64_t deadline = frames_.step(clock_.elapsed_nanos());
    // The device opens once the first picture is shown (it takes a while), or at once when the
    // program asks for it first.
    if (open_audio_ && (frames_.frames() > 0 || program_.wants_audio())) {
      open_audio();
      continue;
    }
    drain_sound();
    if (overlay_change_ && host::Overlay::Clock::now() >= *overlay_change_) {
      update_overlay();
    }
    if (notice_until_ && host::HostClock::Clock::now() >= *notice_until_) {
      notice_until_.reset();
      window_.set_title(clock_.paused() ? std::string(program_name_) + ": paused" : program_name_);
    }
    if (program_.done() && !waiting_for_key_) {
      if (!program_.result().message.empty()) {
        std::fprintf(stderr, "%s\n", program_.result().message.c_str());
      }
      // A normal end closes the window; an error stop keeps its message on the screen.
      if (program_.exit_code() == 0) {
        break;
      }
      waiting_for_key_ = true;
    }
    // While paused the program's clock stands still, so only events and notices end a wait.
    std::int64_t wait_ms = -1;
    if (deadline != host::FrameLoop::kNoDeadline && !clock_.paused()) {
      wait_ms =
          std::max<std::int64_t>(0, (deadline - clock_.elapsed_nanos() + 999'999) / 1'000'000);
    }
    if (notice_until_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*notice_until_ -
                                                                     host::HostClock::Clock::now());
      wait_ms = std::clamp<std::int64_t>(left.count(), 0,
                                         wait_ms < 0 ? std::numeric_limits<int>::max() : wait_ms);
    }
    if (overlay_change_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*overlay_change_ -
                                                                     host::Overlay::Clock::now());
      wait_ms = std::clamp<std::int64_t>(left.count(), 0,
                                         wait_ms < 0 ? std::numeric_limits<int>::max() : wait_ms);
    }
    if (sound_recording_ || clip_recording_) {
      // The recorded samples are written out at least ten times a second.
      wait_ms = wait_ms < 0 ? 100 : std::min<std::int64_t>(wait_ms, 100);
    }
    if (!events_.wait(
            static_cast<int>(std::min<std::int64_t>(wait_ms, std::numeric_limits<int>::max())))) {
      continue;  // a wake for the next round alone
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      handle(event);
    }
  }
}

void WindowLoop::open_audio() {
  audio_ = open_audio_();
  open_audio_ = nullptr;
  if (audio_ != nullptr) {
    // The clock, not this loop, outlives the device's callback.
    audio_->set_clock([&clock = clock_] { return clock.now_cycles(); });
    if (clock_.paused()) {
      audio_->set_paused(true);
    }
  }
  program_.use_audio(audio_);
}

// A stroke the full keyboard buffer cannot take is lost with a short beep, as on the PC.
void WindowLoop::push_key(pc::KeyStroke key) {
  if (!frames_.push_key(key, clock_.elapsed_nanos()) && audio_ != nullptr) {
    audio_->beep();
  }
}

void WindowLoop::show(const pc::Picture& picture) {
  window_.show(picture);
  if (video_recording_) {
    video_recording_->add(picture, host::palette_of(frames_.shown()), now_cycles());
  }
  if (clip_recording_) {
    clip_recording_->add_picture(picture, now_cycles() - clip_start_);
    if (const std::string failed = clip_recording_->take_failure(); !failed.empty()) {
      failure("recording failed: " + failed);
    }
  }
  if (trace_ && frames_.frames() == 0) {
    std::fprintf(stderr, "host: first frame at %lld ns\n",
                 static_cast<long long>(realtime_nanos()));
  }
}

void WindowLoop::handle(const SDL_Event& event) {
  key_gate_.note(event);
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_KEYDOWN:
      handle_key(event.key);
      break;
    case SDL_TEXTINPUT:
      if (waiting_for_key_) {
        quit_ = true;
        break;
      }
      for (const pc::KeyStroke key : text_strokes(event.text.text)) {
        push_key(key);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window_.invalidate();
        frames_.redraw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_.invalidate(event.type == SDL_RENDER_DEVICE_RESET);
      frames_.redraw();
      break;
    default:
      break;
  }
}

void WindowLoop::handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const host::HostKey host_key = host_key_for(sym, key.keysym.mod);
  if (host_key != host::HostKey::none) {
    key_gate_.take_for_host(key);
    if (key.repeat == 0) {
      act(host_key);
    }
    return;
  }
  if (!key_gate_.passes(key)) {
    return;
  }
  if (clock_.paused()) {
    return;  // the program takes no keys while its time stands still
  }
  if (waiting_for_key_) {
    quit_ = quit_ || !is_modifier_key(sym);
    return;
  }
  if (auto stroke = key_stroke_for(sym, key.keysym.mod)) {
    push_key(*stroke);
  }
}

void WindowLoop::act(host::HostKey key) {
  switch (key) {
    case host::HostKey::toggle_full_screen:
      window_.toggle_full_screen();
      frames_.redraw();
      break;
    case host::HostKey::screenshot:
      save_screenshot_now();
      break;
    case host::HostKey::record_sound:
      toggle_sound_recording();
      break;
    case host::HostKey::record_video:
      toggle_video_recording();
      break;
    case host::HostKey::mute:
      muted_ = !muted_;
      if (audio_ != nullptr) {
        audio_->set_muted(muted_);
      }
      notice(muted_ ? "muted" : "sound on");
      break;
    case host::HostKey::quit:
      quit_ = true;
      break;
    case host::HostKey::pause:
      toggle_pause();
      break;
    case host::HostKey::cycle_scale_mode:
      window_.set_scale_mode(host::next_scale_mode(window_.scale_mode()));
      frames_.redraw();
      notice("scaling " + std::string(host::scale_mode_name(window_.scale_mode())));
      if (settings_ != nullptr) {
        settings_->values.scale = window_.scale_mode();
        save_settings();
      }
      break;
    case host::HostKey::none:
      break;
  }
}

void WindowLoop::save_screenshot_now() {
  pc::Picture shot = frames_.picture_at(clock_.elapsed_nanos());
  const host::Size size = host::screenshot_size(screenshot_size_, shot, window_.pixel_size());
  if (size.width != shot.width || size.height != shot.height) {
    shot = host::scaled_picture(shot, size);
  }
  const host::ScreenshotResult result = host::save_screenshot(capture_dir_, program_name_, shot);
  if (result.error.empty()) {
    notice("saved " + result.path.filename().string());
  } else if (reported_.insert(result.error).second) {
    // A failure is reported once on standard error; the same failure again says nothing new.
    std::fprintf(stderr, "screenshot: %s\n", result.error.c_str());
    notice("screenshot failed: " + result.error);
  }
}

void WindowLoop::toggle_sound_recording() {
  if (sound_recording_) {
    drain_sound();
    release_tap();
    const host::CaptureResult result = sound_recording_->finish();
    sound_recording_.reset();
    recording_ended(result);
    return;
  }
  if (audio_ == nullptr && open_audio_) {
    open_audio();
  }
  host::CaptureFile file = host::CaptureFile::numbered(capture_dir_, program_name_, "wav");
  if (!file.is_open()) {
    failure("recording failed: " + file.error());
    return;
  }
  const std::string name = file.path().filename().string();
  drain_sound();  // what the tap holds goes to a running video, not to this recording
  const int rate = use_tap();
  if (rate == 0) {
    release_tap();
    failure("no audio device: nothing to record");
    return;  // the temporary file goes with its CaptureFile
  }
  sound_recording_.emplace(std::move(file), rate);
  notice("recording " + name);
}

int WindowLoop::use_tap() {
  if (tap_users_++ == 0) {
    sound_tap_.take(sound_buffer_);  // nothing of an earlier recording is left in the tap
    tap_rate_ = audio_ != nullptr ? audio_->record_into(&sound_tap_) : 0;
  }
  return tap_rate_;
}

void WindowLoop::release_tap() {
  if (--tap_users_ == 0 && audio_ != nullptr) {
    audio_->record_into(nullptr);
  }
}

void WindowLoop::drain_sound() {
  if (!sound_recording_ && !clip_recording_) {
    return;
  }
  sound_tap_.take(sound_buffer_);
  if (sound_recording_) {
    sound_recording_->add(sound_buffer_.data(), sound_buffer_.size());
  }
  if (clip_recording_) {
    clip_recording_->add_samples(sound_buffer_.data(), sound_buffer_.size());
  }
}

// A video with sound, encoded on a thread of its own; the sound is the speaker's samples before
// mute and volume, so a muted window records it too.
void WindowLoop::toggle_clip_recording() {
  if (clip_recording_) {
    drain_sound();
    release_tap();
    const host::CaptureResult result = clip_recording_->finish(now_cycles() - clip_start_);
    clip_recording_.reset();
    recording_ended(result);
    return;
  }
  if (audio_ == nullptr && open_audio_) {
    open_audio();
  }
  host::CaptureFile file = host::CaptureFile::numbered(
      capture_dir_, program_name_, host::video_format_extension(clip_settings_.format));
  if (!file.is_open()) {
    failure("recording failed: " + file.error());
    return;
  }
  const std::string name = file.path().filename().string();
  drain_sound();
  const int rate = use_tap();
  clip_start_ = now_cycles();
  clip_recording_.emplace(std::move(file), clip_settings_, rate);
  // The first frame is the picture as it is now; later ones come as the screen shows them.
  clip_recording_->add_picture(frames_.picture_at(clock_.elapsed_nanos()), 0);
  notice("recording " + name);
}

void WindowLoop::toggle_video_recording() {
  if (!clip_gif_) {
    toggle_clip_recording();
    return;
  }
  if (video_recording_) {
    const host::CaptureResult result = video_recording_->finish(now_cycles());
    video_recording_.reset();
    recording_ended(result);
    return;
  }
  host::CaptureFile file = host::CaptureFile::numbered(capture_dir_, program_name_, "gif");
  if (!file.is_open()) {
    failure("recording failed: " + file.error());
    return;
  }
  const std::string name = file.path().filename().string();
  const std::int64_t start = now_cycles();
  video_recording_.emplace(std::move(file), start);
  // The first frame is the picture as it is now; later ones come as the screen shows them.
  video_recording_->add(frames_.picture_at(clock_.elapsed_nanos()),
                        host::palette_of(frames_.shown()), start);
  notice("recording " + name);
}

void WindowLoop::toggle_pause() {
  if (clock_.paused()) {
    clock_.resume();
    if (audio_ != nullptr) {
      audio_->set_paused(false);
    }
    notice("resumed");
  } else {
    clock_.pause();
    if (audio_ != nullptr) {
      audio_->set_paused(true);
    }
    notice("paused", true);
  }
}

void WindowLoop::stop_recordings() {
  if (sound_recording_) {
    toggle_sound_recording();
  }
  if (video_recording_) {
    toggle_video_recording();
  }
  if (clip_recording_) {
    toggle_clip_recording();
  }
}

void WindowLoop::update_overlay() {
  host::Overlay& overlay = window_.overlay();
  overlay.set_recording(sound_recording_.has_value() || video_recording_.has_value() ||
                        clip_recording_.has_value());
  overlay.set_muted(muted_);
  overlay.set_paused(clock_.paused());
  window_.refresh_overlay();
  overlay_change_ = overlay.next_change(host::Overlay::Clock::now());
}

void WindowLoop::complete_recordings() {
  if (sound_recording_) {
    audio_->record_into(nullptr);
    drain_sound();
    if (const host::CaptureResult result = sound_recording_->finish(); !result.error.empty()) {
      std::fprintf(stderr, "%s: recording failed: %s\n", program_name_, result.error.c_str());
    }
    sound_recording_.reset();
  }
  if (video_recording_) {
    if (const host::CaptureResult result = video_recording_->finish(now_cycles());
        !result.error.empty()) {
      std::fprintf(stderr, "%s: recording failed: %s\n", program_name_, result.error.c_str());
    }
    video_recording_.reset();
  }
  if (clip_recording_) {
    drain_sound();
    release_tap();
    if (const host::CaptureResult result = clip_recording_->finish(now_cycles() - clip_start_);
        !result.error.empty()) {
      std::fprintf(stderr, "%s: recording failed: %s\n", program_name_, result.error.c_str());
    }
    clip_recording_.reset();
  }
}

void complete_recordings_of(WindowLoop& loop) { loop.complete_recordings(); }

void WindowLoop::notice(const std::string& text, bool lasting) {
  window_.overlay().say(text, host::Overlay::Clock::now());
  update_overlay();
  window_.set_title(std::string(program_name_) + ": " + text);
  if (lasting) {
    notice_until_.reset();
  } else {
    notice_until_ = host::HostClock::Clock::now() + std::chrono::seconds(3);
  }
}

void WindowLoop::save_settings() {
  if (saved_ == settings_->values) {
    return;
  }
  if (const auto error = settings_->write()) {
    if (reported_.insert(*error).second) {
      std::fprintf(stderr, "%s: settings: %s\n", program_name_, error->c_str());
    }
    return;
  }
  saved_ = settings_->values;
}

void WindowLoop::keep_window_size() {
  const host::Size size = window_.windowed_size();
  if (settings_ != nullptr && size != start_size_ && size.width > 0 && size.height > 0) {
    settings_->values.window = size;
    save_settings();
  }
}

void WindowLoop::failure(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_name_, text.c_str());
  notice(text);
}

void WindowLoop::recording_ended(const host::CaptureResult& result) {
  if (result.error.empty()) {
    notice("saved " + result.path.filename().string());
  } else {
    failure("recording failed: " + result.error);
  }
}

// SDL falls back to drivers that open no visible window (an off-screen one among them); a
// program nobody can see or type into must end at once instead. The user's own choice through
// SDL_VIDEODRIVER still wins. The Wayland client library can only connect with a runtime folder
// (or an absolute socket path) and complains on stderr otherwise, so it is left out then.
void choose_video_drivers() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool wayland_possible =
      (runtime != nullptr && *runtime != '\0') || (wayland != nullptr && wayland[0] == '/');
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || (name == "wayland" && !wayland_possible)) {
      continue;
    }
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

}  // namespace

int run_in_window(const char* program_name, console::Program program,
                  const host::RealTimeOptions& options, std::span<const std::uint8_t> icon_png,
                  host::SettingsFile* settings) {
  choose_video_drivers();
  connect_to_no_unknown_session_bus();
  use_compose_cache();
  // Stop signals are the host's own (below), so they end the program with their status.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  tolerate_x11_errors_about_gone_windows(options.window.verbose);
  std::string error;
  std::unique_ptr<Window> window;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
  } else {
    window = Window::open(program_name, options.window, error);
  }
  if (window != nullptr && !icon_png.empty()) {
    window->set_icon(icon_png);
  }
  if (window == nullptr) {
    std::fprintf(stderr,
                 "%s: cannot open a window: %s; without a display, run it with --terminal (in "
                 "this terminal) or --headless (pictures and sound into files)\n",
                 program_name, error.c_str());
    SDL_Quit();
    return 1;
  }
  static const bool guard_registered = std::atexit(leave_if_still_running) == 0;
  (void)guard_registered;
  running_program = program_name;
  catch_lost_x11_display();

  int status = 0;
  // The program starts with the loop, once the window is there: its clock counts from then. The
  // audio device's callback reads the clock, and the program's tone queue, to the end.
  host::HostClock clock;
  std::optional<SdlAudio> audio;
  {
    host::ProgramFiber fiber(std::move(program), host::local_seconds_since_midnight());
    fiber.type_answer(options.answer);
    SDL_StartTextInput();
    WindowLoop loop(
        program_name, options, *window, clock, fiber,
        [&]() -> host::AudioOutput* {
          audio.emplace(options.sound, options.window.verbose);
          return &*audio;
        },
        settings);
    host::StopSignals signals([&](int) { loop.quit_from_outside(); });
    loop.run();
    fiber.stop();
    status = fiber.exit_code();
    if (signals.received() != 0) {
      status = host::signal_exit_status(signals.received());
    }
  }
  running_program = nullptr;
  window.reset();
  audio.reset();
  SDL_Quit();
  return status;
}

}  // namespace host::sdl
