// A program run from the command line on the headless host: keys from a script, virtual time up
// to a budget, and the last picture, an animated GIF and the speaker's sound written to files.
// The same arguments give the same files, byte for byte, on every run.
#pragma once

#include <string_view>

#include "console/program.h"
#include "hosts/common/command_line.h"

namespace host::headless {

// Returns the exit status: the program's (0, or the code of an error stop), 0 when the time
// budget ran out, 2 for a bad key script, 1 when a file could not be written. Problems go to
// standard error.
int run_headless(std::string_view program_name, const console::Program& program,
                 const host::HeadlessOptions& options);

}  // namespace host::headless
