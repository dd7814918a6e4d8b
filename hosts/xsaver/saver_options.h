// The command line of a screen saver as an X screen-saver daemon starts it: the window to draw
// into (-window-id ID, else the XSCREENSAVER_WINDOW environment variable, else -root; without any
// of them a window of its own), -display NAME, and --sound for the speaker. Parsing only reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::xsaver {

struct SaverOptions {
  enum class Action { run, help, version, error };
  Action action = Action::run;
  enum class Target { own_window, root, window_id };
  Target target = Target::own_window;
  unsigned long window_id = 0;  // for Target::window_id
  std::string display;          // empty: the DISPLAY environment variable
  bool sound = false;
  std::string error;  // for Action::error: what is wrong, in one line
};

// An X window id as the daemon writes it: hexadecimal with 0x, or decimal; nothing when it is not
// a window id (empty, other characters, zero or too large).
std::optional<unsigned long> parse_window_id(std::string_view text);

// Reads the arguments after the program's name; environment_window is XSCREENSAVER_WINDOW's value
// (nullptr when it is not set), which a -root run draws into instead of the root window. Each
// option is taken with one dash or two.
SaverOptions parse_saver_options(int argc, const char* const* argv, const char* environment_window);

// The text of --help for the saver of the given name and description.
std::string saver_help_text(std::string_view name, std::string_view description);

}  // namespace host::xsaver
