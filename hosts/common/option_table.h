// The options every program takes, one row each as hosts/host.info declares them: the command
// line is read by these rows (which option takes a value, which hosts take it), and --help lists
// the options from the same file. The build generates the rows and the options' part of --help
// (tools/info_text, its "options" command) into option_rows.h.
#pragma once

#include <string_view>

namespace host {

// The hosts an option is for, as bits. The window takes everything about the picture and the
// sound; the terminal draws the picture its own way and takes only the sound's options; a
// headless run takes its script and files, and what shapes them.
inline constexpr unsigned kForWindow = 1;
inline constexpr unsigned kForTerminal = 2;
inline constexpr unsigned kForHeadless = 4;

struct OptionRow {
  std::string_view name;      // "--scale"
  std::string_view argument;  // what --help calls its value ("MODE"); empty for a flag
  unsigned hosts;             // kFor... bits

  constexpr bool takes_value() const { return !argument.empty(); }
};

}  // namespace host

#include "hosts/common/option_rows.h"

namespace host {

inline constexpr auto& kOptionRows = generated::kOptionRows;
// The options' part of --help; {program} stands for the program's name.
inline constexpr std::string_view kOptionsHelp = generated::kOptionsHelp;

}  // namespace host
