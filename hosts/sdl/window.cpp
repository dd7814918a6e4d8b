#include "hosts/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hosts/common/png_image.h"
#include "hosts/common/renderer_choice.h"
#include "hosts/sdl/gpu_canvas.h"
#include "hosts/sdl/surface_canvas.h"
#include "hosts/sdl/x11.h"
#if FENDRAK_X11
#include "hosts/sdl/x_image_canvas.h"
#endif

namespace host::sdl {
namespace {

// The name the GL driver gives the hardware, for a GL renderer whose context is current.
std::string gl_device_name() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get != nullptr ? get(kGlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Where GPU device nodes are looked for (FENDRAK_DRI_DIR stands in for /dev/dri in checks of
// the choice on machines without a GPU).
std::string dri_folder() {
  const char* folder = std::getenv("FENDRAK_DRI_DIR");
  return folder != nullptr && *folder != '\0' ? folder : "/dev/dri";
}

}  // namespace

std::unique_ptr<Window> Window::open(const char* title, const host::WindowSettings& settings,
                                     std::string& error) {
  // The window's framebuffer, not a renderer SDL would pick for it: a GPU renderer is chosen
  // below, only where it is real hardware. SDL's own environment variables still take precedence.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  host::Size size{settings.width, settings.height};
  const bool from_screen = size.width <= 0 || size.height <= 0;
  SDL_Rect usable{};
  const bool screen_known =
      SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (from_screen) {
    size = screen_known ? host::initial_window_size(usable.w, usable.h) : host::Size{960, 720};
  }
  // Created at its size and place at once: moving or resizing a window that is not mapped yet
  // makes SDL wait for the display server to confirm.
  SDL_Window* window = SDL_CreateWindow(
      title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window(window, settings));
  w->fit_device_pixels(size, from_screen && screen_known ? &usable : nullptr);
  w->choose_canvas();
  SDL_ShowWindow(w->window_);
  if (settings.full_screen) {
    w->toggle_full_screen();
  }
  return w;
}

Window::Window(SDL_Window* window, const host::WindowSettings& settings)
    : window_(window), settings_(settings), mode_(settings.scale) {}

Window::~Window() {
  canvas_.reset();
  SDL_DestroyWindow(window_);
}

// On a screen that scales windows (HiDPI), window coordinates are larger than device pixels: the
// window is sized so that its device pixels are the size chosen, a whole multiple of 320x240 of
// the screen's own pixels.
void Window::fit_device_pixels(host::Size size, const SDL_Rect* usable) {
  int points_width = 0;
  int points_height = 0;
  int pixels_width = 0;
  int pixels_height = 0;
  SDL_GetWindowSize(window_, &points_width, &points_height);
  SDL_GetWindowSizeInPixels(window_, &pixels_width, &pixels_height);
  const double scale = points_width > 0 && pixels_width > points_width
                           ? static_cast<double>(pixels_width) / points_width
                           : 1.0;
  const auto points = [scale](int pixels) { return static_cast<int>(pixels / scale + 0.5); };
  SDL_SetWindowMinimumSize(window_, points(host::kMinimumWindowSize.width),
                           points(host::kMinimumWindowSize.height));
  if (scale > 1) {
    if (usable != nullptr) {
      size = host::initial_window_size(static_cast<int>(usable->w * scale),
                                       static_cast<int>(usable->h * scale));
    }
    SDL_SetWindowSize(window_, points(size.width), points(size.height));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (settings_.verbose) {
    std::fprintf(stderr, "display: window %dx%d pixels%s\n", size.width, size.height,
                 scale > 1 ? " (a HiDPI screen)" : "");
  }
}

void Window::choose_canvas() {
  host::RendererDecision decision =
      host::choose_renderer_to_try(settings_.renderer, host::gpu_device_present(dri_folder()));
  if (decision.use_gpu) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) {
      decision = {false, std::string("no GPU renderer (") + SDL_GetError() + ")"};
    } else {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer, &info);
      const bool gl = std::strncmp(info.name, "opengl", 6) == 0;
      decision = host::judge_renderer(settings_.renderer, info.name,
                                      (info.flags & SDL_RENDERER_ACCELERATED) != 0,
                                      gl ? gl_device_name() : "");
      if (decision.use_gpu) {
        canvas_ = std::make_unique<GpuCanvas>(renderer);
      } else {
        SDL_DestroyRenderer(renderer);
      }
    }
  }
  std::string how = "GPU scaling";
  if (!decision.use_gpu) {
    how = "CPU scaling into the window's framebuffer";
#if FENDRAK_X11
    std::string why_not;
    if (auto canvas = XImageCanvas::open(window_, why_not)) {
      canvas_ = std::move(canvas);
      how = "CPU scaling into a shared-memory image";
    } else {
      how += " (" + why_not + ")";
    }
#endif
    if (canvas_ == nullptr) {
      canvas_ = std::make_unique<SurfaceCanvas>(window_);
    }
  }
  canvas_->set_overlay(&overlay_);
  if (settings_.verbose) {
    std::fprintf(stderr, "display: %s: %s; scale %s\n", how.c_str(), decision.reason.c_str(),
                 std::string(host::scale_mode_name(mode_)).c_str());
  }
}

void Window::set_icon(std::span<const std::uint8_t> png) {
  const std::optional<host::BgraImage> icon = host::read_png(png);
  if (!icon) {
    return;
  }
  // SDL copies the pixels for the window system; the surface only lends them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon->bytes.data()), icon->width,
                                         icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_BGRA32);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
}

void Window::show(const pc::Picture& picture) {
  shown_ = &picture;
  const bool drawn = canvas_->draw(picture, mode_, full_redraw_);
  full_redraw_ = !drawn;  // the changes of a picture not drawn are drawn with the next in full
}

void Window::refresh_overlay() {
  if (shown_ != nullptr) {
    show(*shown_);  // what its last rendering changed is drawn again as it was
  }
}

void Window::invalidate(bool textures_lost) {
  if (textures_lost) {
    canvas_->lost();
  }
  full_redraw_ = true;
}

void Window::set_scale_mode(host::ScaleMode mode) {
  mode_ = mode;
  full_redraw_ = true;
  if (settings_.verbose) {
    std::fprintf(stderr, "display: scale %s\n", std::string(host::scale_mode_name(mode)).c_str());
  }
}

// Without a window manager nobody acts on a request for full screen, so the window covers its
// display itself, without a border, and goes back to where it was afterwards.
void Window::set_full_screen_by_hand(bool on) {
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
      return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window_, SDL_TRUE);
  }
  full_screen_ = on;
}

host::Size Window::windowed_size() const { return full_screen_ ? windowed_pixels_ : pixel_size(); }

host::Size Window::pixel_size() const {
  host::Size size;
  SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
  return size;
}

void Window::toggle_full_screen() {
  const bool on = !full_screen_;
  if (on) {
    windowed_pixels_ = windowed_size();
    by_hand_ = !window_manager_running(window_);
  }
  if (by_hand_) {
    set_full_screen_by_hand(on);
  } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    full_screen_ = on;
  }
  full_redraw_ = true;
  if (settings_.verbose) {
    std::fprintf(stderr, "display: full screen %s%s\n", on ? "on" : "off",
                 by_hand_ ? " (no window manager: the window covers the screen itself)" : "");
  }
}

}  // namespace host::sdl
