// The window host: the program runs on a thread of its own, the main thread shows its pictures at
// the display's refresh rate and turns window events into key strokes.
#include "hosts/sdl/run_in_window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "hosts/common/clock.h"
#include "hosts/common/screenshot.h"
#include "hosts/sdl/audio.h"
#include "hosts/sdl/keys.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_host.h"

namespace console {
namespace {

constexpr std::int64_t kFrameNanos = kNanosPerSecond / kRefreshHz;
// The VGA scans 640x480 at 60 Hz and every other mode at 70 Hz; a new picture is shown at most
// once a scan.
constexpr std::int64_t frame_nanos(DisplayMode mode) {
  return mode == DisplayMode::graphics_640x480 ? kNanosPerSecond / 60 : kFrameNanos;
}

std::int64_t realtime_nanos() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

// Text blink and cursor blink change only every 8 refreshes; a text screen that shows neither
// needs no new frame until the program changes it.
bool blinks(const Display& d) {
  if (d.mode != DisplayMode::text_80x25) {
    return false;
  }
  if (d.cursor_visible) {
    return true;
  }
  for (const Cell& cell : d.cells) {
    if ((cell.attribute & 0x80) != 0) {
      return true;
    }
  }
  return false;
}

class WindowLoop {
 public:
  // open_audio is called once, after the first frame or when the program waits for the device.
  WindowLoop(const char* program_name, std::filesystem::path capture_dir, Window& window,
             WindowHost& host, std::function<void()> open_audio)
      : program_name_(program_name),
        capture_dir_(capture_dir.empty() ? std::filesystem::current_path() : capture_dir),
        window_(window),
        host_(host),
        open_audio_(std::move(open_audio)) {
    const char* trace = std::getenv("FENDRAK_HOST_TRACE");
    trace_ = trace != nullptr && std::string(trace) == "1";
  }

  ~WindowLoop() {
    if (trace_) {
      std::fprintf(stderr, "host: %llu frames shown\n", static_cast<unsigned long long>(frames_));
    }
  }

  // Runs until the window closes or the program is over (after an error stop: until a key too).
  void run(const std::atomic<bool>& program_done, const std::atomic<int>& exit_code);

 private:
  std::int64_t elapsed_nanos() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(WindowHost::Clock::now() -
                                                                host_.start())
        .count();
  }
  int wait_timeout_ms(std::int64_t now) const;
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void render(std::int64_t now);
  void save_screenshot_now();

  const char* program_name_;
  const std::filesystem::path capture_dir_;
  Window& window_;
  WindowHost& host_;
  std::function<void()> open_audio_;
  bool trace_ = false;
  std::uint64_t frames_ = 0;

  Display shown_;
  Picture picture_;
  bool have_picture_ = false;
  bool blinking_ = false;
  bool need_render_ = false;
  std::uint64_t rendered_phase_ = 0;
  std::int64_t last_render_ = -kFrameNanos;
  bool quit_ = false;
  bool waiting_for_key_ = false;  // an error message is shown until a key or close
  std::set<std::string> reported_;
};

int WindowLoop::wait_timeout_ms(std::int64_t now) const {
  std::int64_t until = -1;
  if (need_render_ && have_picture_) {
    until = last_render_ + frame_nanos(shown_.mode);
  } else if (blinking_) {
    const std::uint64_t next_phase = refreshes_from_nanos(now) / 8 + 1;
    until = static_cast<std::int64_t>(next_phase * 8) * kNanosPerSecond / kRefreshHz + 1;
  }
  if (until < 0) {
    return -1;
  }
  return static_cast<int>(std::max<std::int64_t>(0, (until - now + 999'999) / 1'000'000));
}

void WindowLoop::run(const std::atomic<bool>& program_done, const std::atomic<int>& exit_code) {
  while (!quit_) {
    SDL_Event event;
    const int timeout = wait_timeout_ms(elapsed_nanos());
    if (timeout < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0) {
      handle(event);
      while (SDL_PollEvent(&event) != 0) {
        handle(event);
      }
    }
    if (host_.take_display(shown_)) {
      have_picture_ = true;
      need_render_ = true;
      blinking_ = blinks(shown_);
    }
    const std::int64_t now = elapsed_nanos();
    if (blinking_ && refreshes_from_nanos(now) / 8 != rendered_phase_) {
      need_render_ = true;
    }
    if (need_render_ && have_picture_ && now - last_render_ >= frame_nanos(shown_.mode)) {
      render(now);
    }
    if (open_audio_ && (frames_ > 0 || host_.audio_wanted())) {
      open_audio_();
      open_audio_ = nullptr;
    }
    if (program_done && !waiting_for_key_ && !quit_) {
      // A normal end closes the window; an error stop keeps its message on the screen.
      if (exit_code == 0) {
        break;
      }
      waiting_for_key_ = true;
    }
  }
}

void WindowLoop::render(std::int64_t now) {
  const std::uint64_t refresh = refreshes_from_nanos(now);
  render_into(shown_, refresh, picture_);
  window_.show(picture_);
  rendered_phase_ = refresh / 8;
  last_render_ = now;
  need_render_ = false;
  if (trace_ && frames_ == 0) {
    std::fprintf(stderr, "host: first frame at %lld ns\n",
                 static_cast<long long>(realtime_nanos()));
  }
  ++frames_;
}

void WindowLoop::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      host_.close();
      break;
    case SDL_KEYDOWN:
      handle_key(event.key);
      break;
    case SDL_TEXTINPUT:
      if (waiting_for_key_) {
        quit_ = true;
        break;
      }
      for (const KeyStroke key : text_strokes(event.text.text)) {
        host_.push_key(key);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window_.invalidate();
        need_render_ = have_picture_;
      }
      break;
    default:
      break;
  }
}

void WindowLoop::handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const HostKey host_key = host_key_for(sym, key.keysym.mod);
  if (host_key != HostKey::none) {
    if (key.repeat == 0 && host_key == HostKey::toggle_full_screen) {
      window_.toggle_full_screen();
      need_render_ = true;
    } else if (key.repeat == 0 && host_key == HostKey::screenshot) {
      save_screenshot_now();
    }
    return;
  }
  if (waiting_for_key_) {
    quit_ = quit_ || !is_modifier_key(sym);
    return;
  }
  if (auto stroke = key_stroke_for(sym, key.keysym.mod)) {
    host_.push_key(*stroke);
  }
}

void WindowLoop::save_screenshot_now() {
  if (!have_picture_) {
    host_.take_display(shown_);
  }
  Picture shot;
  render_into(shown_, refreshes_from_nanos(elapsed_nanos()), shot);
  const ScreenshotResult result = save_screenshot(capture_dir_, program_name_, shot);
  // A failure is reported once; the same failure again says nothing new.
  if (!result.error.empty() && reported_.insert(result.error).second) {
    std::fprintf(stderr, "screenshot: %s\n", result.error.c_str());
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

int run_in_window(const char* program_name, Program program, const WindowOptions& options) {
  choose_video_drivers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program_name, SDL_GetError());
    return 1;
  }
  std::string error;
  std::unique_ptr<Window> window = Window::open(program_name, options, error);
  if (window == nullptr) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program_name, error.c_str());
    SDL_Quit();
    return 1;
  }
  const Uint32 wake_event = SDL_RegisterEvents(1);
  int status = 0;
  {
    std::optional<SdlAudio> audio;  // outlives the program's thread
    WindowHost host(wake_event);
    std::atomic<bool> done{false};
    std::atomic<int> exit_code{0};
    std::thread program_thread([&] {
      const RunResult result = run_program(host, program);
      exit_code = result.ended ? result.exit_code : 0;
      done = true;
      SDL_Event event{};
      event.type = wake_event;
      SDL_PushEvent(&event);
    });
    SDL_StartTextInput();
    WindowLoop loop(program_name, options.capture_dir, *window, host, [&] {
      audio.emplace(options.muted ? 0 : options.volume_percent);
      host.use_audio(&*audio);
    });
    loop.run(done, exit_code);
    host.close();
    program_thread.join();
    status = exit_code;
  }
  window.reset();
  SDL_Quit();
  return status;
}

}  // namespace console
