// The host for a terminal: the program's screen drawn with characters and colour escapes in the
// terminal it was started from (a local terminal, an SSH session, a text console), keys read
// from it, no display server needed.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "console/program.h"
#include "hosts/common/audio_output.h"

namespace host::term {

// Opens the audio device, or gives nullptr (or an output that plays nothing) without one.
using AudioFactory = std::function<std::unique_ptr<host::AudioOutput>()>;

// Runs the program in the terminal on standard input and output. Returns the exit status: 0 after
// a normal end or the quit key, the error code after an error stop (its message printed once the
// terminal is restored), 128 + the signal's number after SIGTERM, SIGINT or SIGHUP, 1 when the
// terminal cannot be written, 2 when standard input or output is not a terminal. The answer is
// typed before the program starts (see ProgramFiber::type_answer).
int run_in_terminal(const char* program_name, console::Program program,
                    const AudioFactory& open_audio, std::string_view answer = {});

}  // namespace host::term
