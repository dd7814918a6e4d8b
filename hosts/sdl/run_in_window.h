// The host users run: a resizable window showing the display at 4:3, the keyboard, the speaker
// through the audio device, and host keys (Alt+Enter full screen, Ctrl+F5 screenshot, Ctrl+F6
// the next scaling mode).
#pragma once

#include <cstdint>
#include <span>

#include "console/program.h"
#include "hosts/common/command_line.h"
#include "hosts/common/settings_file.h"

namespace host::sdl {

// Runs the program in a window titled with its name; returns the exit status (0 after a normal
// end, the error code after an error stop, non-zero when no display can be opened). The options
// give the window's start (size, full screen), the scaling, the speaker and its volume, and the
// capture folder.
// The window's icon is the PNG file given, if any. What the user changes in the window (the
// scaling, the window's size) goes into the settings file given, if any.
int run_in_window(const char* program_name, console::Program program,
                  const host::RealTimeOptions& options = {},
                  std::span<const std::uint8_t> icon_png = {},
                  host::SettingsFile* settings = nullptr);

}  // namespace host::sdl
