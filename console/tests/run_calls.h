// For the graphics tests: console calls run on a headless host, and the display they leave.
#pragma once

#include "console/detail/machine.h"
#include "hosts/headless/headless_host.h"
#include "pc/display.h"

namespace console::testing {

// Runs the calls as a program's main sequence and returns the display as they left it (before
// the program's end puts the start mode back).
template <class Calls>
pc::Display run_calls(host::headless::HeadlessHost& host, Calls calls) {
  pc::Display shown;
  host.run([&] {
    calls();
    shown = machine().display;
  });
  return shown;
}

}  // namespace console::testing
