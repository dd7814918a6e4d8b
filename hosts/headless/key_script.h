// Key scripts for headless runs: typed text plus named keys in braces and pauses, as in
// "4{Enter}{wait 2.5}{Esc}". Text is UTF-8 and types code page 437 characters; "{{" types "{".
// Names (in any case): Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, F1-F12, Ctrl+A to Ctrl+Z; {wait SECONDS} lets time pass before the next key.
// The headless host loses none of the keys to the full keyboard buffer and keeps the pauses
// between them (HeadlessHost::FullBuffer).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"

namespace host::headless {

struct KeyScript {
  std::vector<ScriptedKey> keys;  // in order, each waiting from its time on
  std::string error;              // what is wrong with the script, empty when it is good
};

KeyScript parse_key_script(std::string_view utf8);

// The names a script knows, for the help text.
std::string_view key_script_names();

}  // namespace host::headless
