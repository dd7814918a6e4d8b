// The screen-saver host: a program drawn into the X window an X screen-saver daemon gives it, on
// the one loop of every real-time host, with no keyboard (input is the daemon's business), silent
// unless asked for sound, ended by SIGTERM.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "console/program.h"
#include "hosts/common/audio_output.h"

namespace host::xsaver {

struct ScreenSaver {
  const char* name;         // the executable's name, in messages and a window of its own
  const char* version;      // for --version
  const char* description;  // one line for --help
  console::Program entry;
  std::string_view answer;  // typed at start (the program's question answered), "" for none
};

// Runs the saver with the command line the daemon gives (see saver_options.h). open_audio opens
// the speaker for --sound (nullptr for a build without sound). Returns the exit status: 0 after
// SIGTERM or when the window is gone, 1 when the display or the window cannot be used or the
// display closed, 2 for a bad command line; the program's own code after an error stop.
int run_screen_saver(const ScreenSaver& saver, int argc, char** argv,
                     const std::function<std::unique_ptr<host::AudioOutput>()>& open_audio);

}  // namespace host::xsaver
