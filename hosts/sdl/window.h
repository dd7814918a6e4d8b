// The window the display is shown in: resizable, sized from the screen at first, with the 4:3
// picture scaled in the chosen mode and black borders, drawn through the GPU where there is a
// real one and by the CPU otherwise (into a shared-memory image on X11, else the window's
// framebuffer), and a full-screen toggle that works with and without a window manager.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "hosts/common/display_settings.h"
#include "hosts/common/geometry.h"
#include "hosts/common/overlay.h"
#include "hosts/sdl/canvas.h"
#include "pc/render.h"

namespace host::sdl {

class Window {
 public:
  // Opens a window titled with the program's name; nullptr with the reason in error when no
  // window can be opened. With settings.verbose, says on standard error how it draws and why.
  static std::unique_ptr<Window> open(const char* title, const host::WindowSettings& settings,
                                      std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a picture at its native size (any of the modes' sizes). The picture must be the one
  // shown last, rendered anew: only what its rendering marked as changed is scaled and sent,
  // unless everything must be drawn anew (first picture, new size or mode, window resized or
  // uncovered).
  void show(const pc::Picture& picture);
  // The layer over the picture (host-key messages and marks), never part of the picture itself.
  host::Overlay& overlay() { return overlay_; }
  // Draws the overlay as it is now over the picture shown last.
  void refresh_overlay();
  // The window must be drawn in full at the next show (it was resized or uncovered, or the GPU
  // lost its textures).
  void invalidate(bool textures_lost = false);
  void toggle_full_screen();
  void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }
  // The icon the window manager shows for the window (_NET_WM_ICON on X11), from a PNG file.
  void set_icon(std::span<const std::uint8_t> png);
  host::ScaleMode scale_mode() const { return mode_; }
  SDL_Window* sdl_window() const { return window_; }
  void set_scale_mode(host::ScaleMode mode);
  bool full_screen() const { return full_screen_; }
  // The window's size in pixels out of full screen (in full screen: the size before).
  host::Size windowed_size() const;
  // The window's size in pixels now.
  host::Size pixel_size() const;

 private:
  Window(SDL_Window* window, const host::WindowSettings& settings);
  void choose_canvas();
  void fit_device_pixels(host::Size size, const SDL_Rect* usable);
  void set_full_screen_by_hand(bool on);

  SDL_Window* window_ = nullptr;
  host::WindowSettings settings_;
  std::unique_ptr<Canvas> canvas_;
  host::ScaleMode mode_ = host::ScaleMode::sharp;
  bool full_redraw_ = true;
  bool full_screen_ = false;
  host::Overlay overlay_;
  const pc::Picture* shown_ = nullptr;  // the picture shown last, which outlives the window's use
  bool by_hand_ = false;                // full screen without a window manager
  SDL_Rect windowed_{};                 // the window's place before full screen by hand
  host::Size windowed_pixels_;          // the window's size in pixels before full screen
};

}  // namespace host::sdl
