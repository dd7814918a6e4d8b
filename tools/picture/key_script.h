// Key scripts for the stand-in headless runner: typed text plus named keys in braces and pauses,
// as in "4{Enter}{wait 2.5}{Esc}". Text is UTF-8 and types code page 437 characters; "{{" types
// "{". Names (in any case): Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, F1-F10; {wait SECONDS} lets time pass before the next key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"

namespace console {

struct KeyScript {
  std::vector<ScriptedKey> keys;  // in order, each waiting from its time on
  std::string error;              // what is wrong with the script, empty when it is good
};

KeyScript parse_key_script(std::string_view utf8);

}  // namespace console
