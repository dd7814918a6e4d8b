#include "hosts/sdl/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace console {
namespace {

constexpr int kPreferredWidth = 960;
constexpr int kPreferredHeight = 720;
// Changes are found and sent per band of this many picture rows (one text row).
constexpr int kBandHeight = 16;

// 960x720 when it fits into nine tenths of the usable screen, else the largest 4:3 size that does.
void initial_size(int& width, int& height) {
  width = kPreferredWidth;
  height = kPreferredHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    return;
  }
  const Rect fit = fit_4_by_3(usable.w * 9 / 10, usable.h * 9 / 10);
  if (fit.width < width) {
    width = std::max(fit.width, 320);
    height = std::max(fit.height, 240);
  }
}

bool is_xrgb32(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

}  // namespace

std::unique_ptr<Window> Window::open(const char* title, const WindowOptions& options,
                                     std::string& error) {
  // The pictures are at most 720x400 and change at most 70 times a second, so the window's own
  // framebuffer and a nearest-neighbour scaler that redraws only what changed show them at little
  // cost; a GPU renderer would load a GL driver (on a machine without a GPU a software GL with a
  // dozen threads and some 80 MiB). SDL's own environment variables still take precedence.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  int width = 0;
  int height = 0;
  initial_size(width, height);
  if (options.width > 0 && options.height > 0) {
    width = options.width;
    height = options.height;
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE |
                       (options.full_screen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  SDL_Window* window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  // Until the program shows its first picture the window is black, as a monitor is.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window);
  } else {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() {
  if (staging_ != nullptr) {
    SDL_FreeSurface(staging_);
  }
  SDL_DestroyWindow(window_);
}

bool Window::draw(const Picture& picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  if (surface->w != surface_width_ || surface->h != surface_height_) {
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    full_redraw_ = true;
  }
  return draw(surface, picture, fit_4_by_3(surface->w, surface->h));
}

void Window::show(const Picture& picture) {
  if (draw(picture)) {
    shown_width_ = picture.width;
    shown_height_ = picture.height;
  } else {
    full_redraw_ = true;  // the changes of this picture were not sent
  }
}

bool Window::draw(SDL_Surface* surface, const Picture& picture, const Rect& target) {
  if (target.width <= 0 || target.height <= 0) {
    return false;
  }
  const bool full =
      full_redraw_ || shown_width_ != picture.width || shown_height_ != picture.height;
  const std::vector<Rect> areas = full ? std::vector<Rect>{{0, 0, picture.width, picture.height}}
                                       : changed_areas(picture, kBandHeight);
  if (areas.empty()) {
    return true;
  }
  const bool direct = is_xrgb32(surface);
  if (!direct && (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h)) {
    SDL_FreeSurface(staging_);
    staging_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    if (staging_ == nullptr) {
      return false;
    }
  }
  SDL_Surface* canvas = direct ? surface : staging_;
  if (full) {
    SDL_FillRect(canvas, nullptr, 0);  // the bars beside or above the picture
  }
  if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) {
    return false;
  }
  std::vector<SDL_Rect> sent;
  for (const Rect& area : areas) {
    scale(picture, area, target, canvas, sent);
  }
  if (SDL_MUSTLOCK(canvas)) {
    SDL_UnlockSurface(canvas);
  }
  if (full) {
    sent.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  }
  if (!direct) {
    for (SDL_Rect& rect : sent) {
      SDL_BlitSurface(staging_, &rect, surface, &rect);
    }
  }
  SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
  full_redraw_ = false;
  return true;
}

void Window::scale(const Picture& picture, const Rect& area, const Rect& target,
                   SDL_Surface* canvas, std::vector<SDL_Rect>& sent) {
  const Rect out = scaled_area(area, picture.width, picture.height, target);
  if (out.width <= 0 || out.height <= 0) {
    return;
  }
  columns_.resize(static_cast<std::size_t>(out.width));
  for (int i = 0; i < out.width; ++i) {
    columns_[static_cast<std::size_t>(i)] =
        nearest_source(out.x - target.x + i, picture.width, target.width);
  }
  const auto width = static_cast<std::size_t>(picture.width);
  const auto row = [canvas, &out](int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(canvas->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * canvas->pitch) +
           out.x;
  };
  int previous_source_y = -1;
  for (int y = out.y; y < out.y + out.height; ++y) {
    const int source_y = nearest_source(y - target.y, picture.height, target.height);
    std::uint32_t* to = row(y);
    if (source_y == previous_source_y) {
      // a repeated line (lines are shown 1.5 to 3.6 times): the row above is the same
      std::memcpy(to, row(y - 1), columns_.size() * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* from = &picture.pixels[static_cast<std::size_t>(source_y) * width];
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      to[i] = from[columns_[i]];
    }
    previous_source_y = source_y;
  }
  sent.push_back({out.x, out.y, out.width, out.height});
}

void Window::toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  full_redraw_ = true;
}

}  // namespace console
