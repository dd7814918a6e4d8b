// The window the display is shown in: a resizable window with a 4:3 picture in every mode,
// scaled to fit with black bars where the window's shape differs, and a full-screen toggle.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/common/geometry.h"
#include "pc/render.h"

namespace console {

class Window {
 public:
  // Opens a window titled with the program's name, sized as the options say (by default 960x720
  // or what fits the screen), in full screen if they say so; nullptr with the reason in error
  // when no window can be opened.
  static std::unique_ptr<Window> open(const char* title, const WindowOptions& options,
                                      std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a picture at its native size (any of the modes' sizes) scaled into the 4:3 frame.
  // The picture must be the one shown last, rendered anew: only what its rendering marked as
  // changed is scaled and sent, unless everything must be drawn anew (first picture, new size,
  // window resized or uncovered).
  void show(const Picture& picture);
  // The window must be drawn in full at the next show (it was resized or uncovered).
  void invalidate() { full_redraw_ = true; }
  void toggle_full_screen();
  void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

 private:
  explicit Window(SDL_Window* window) : window_(window) {}
  bool draw(const Picture& picture);
  bool draw(SDL_Surface* surface, const Picture& picture, const Rect& target);
  void scale(const Picture& picture, const Rect& area, const Rect& target, SDL_Surface* canvas,
             std::vector<SDL_Rect>& sent);

  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // for window surfaces that are not 32-bit RGB
  int shown_width_ = 0;             // size of the picture shown last
  int shown_height_ = 0;
  std::vector<int> columns_;  // picture column of each window column being scaled
  int surface_width_ = 0;
  int surface_height_ = 0;
  bool full_redraw_ = true;
};

}  // namespace console
