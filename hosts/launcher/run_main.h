// The one entry of every program's main: reads the command line and runs the program in the
// window, headless, or answers --help and --version.
#pragma once

#include <cstdint>
#include <span>

#include "console/program.h"
#include "hosts/common/command_line.h"

namespace host {

struct ProgramInfo {
  const char* name;     // the executable's name, also in window titles and capture names
  const char* version;  // for --version
  const char* help;     // what the program does and its keys, for --help
  console::Program entry;
  AnswerOption answer = {};  // the option that answers the program's first question, if any
  std::span<const std::uint8_t> icon_png = {};  // the window's icon as a PNG file, if it has one
};

// Returns the exit status for main.
int run_main(const ProgramInfo& program, int argc, char** argv);

}  // namespace host
