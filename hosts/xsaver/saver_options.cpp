/*
 * Turns the saver's arguments and the daemon's environment value into one SaverOptions. The loop
 * over the arguments only notes what was asked for; the target is chosen after it, so a window id
 * outranks -root wherever the two stand. Help, version and the first error return at once and
 * leave the remaining arguments unread. Window ids from the command line and from the environment
 * go through the same parser, but a bad one is an error only on the command line.
 */
#include "hosts/xsaver/saver_options.h"

#include <charconv>
#include <limits>

namespace host::xsaver {
namespace {

// Starts from fresh options, so whatever was read before the error is dropped and the other fields
// hold their defaults.
SaverOptions error(std::string text) {
  SaverOptions options;
  options.action = SaverOptions::Action::error;
  options.error = std::move(text);
  return options;
}

// The option's name with one dash, whether it came with one or two.
std::string_view single_dash(std::string_view argument) {
  // Just one dash is taken off: "--root" becomes "-root", while "---root" becomes "--root" and
  // matches no option. A word without dashes stays as it is and is reported as an unexpected
  // argument.
  if (argument.starts_with("--")) {
    argument.remove_prefix(1);
  }
  return argument;
}

}  // namespace

std::optional<unsigned long> parse_window_id(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    // from_chars does not accept a 0x prefix itself, even in base 16. "0x40000a" is read as
    // "40000a" and gives 4194314; a bare "0x" leaves nothing and is refused below.
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long value = 0;
  // The end must be that of the text, or "12ab" would pass as 12. A number too large for the type
  // is reported in problem.
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // X ids have 29 bits.
  if (text.empty() || problem != std::errc{} || end != text.data() + text.size() || value == 0 ||
      value > 0x1FFFFFFFul) {
    return std::nullopt;
  }
  return value;
}

SaverOptions parse_saver_options(int argc, const char* const* argv,
                                 const char* environment_window) {
  SaverOptions options;
  bool root = false;
  // Zero can stand for no window because parse_window_id refuses it.
  unsigned long given_window = 0;  // none
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::string_view name = single_dash(argument);
    // Takes the next argument and moves i past it, so the loop does not read it as an option. Thus
    // "-display -root" names a display "-root".
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    if (name == "-help" || name == "-h") {
      options.action = SaverOptions::Action::help;
      return options;
    }
    if (name == "-version") {
      options.action = SaverOptions::Action::version;
      return options;
    }
    if (name == "-root") {
      root = true;
    } else if (name == "-sound") {
      options.sound = true;
    } else if (name == "-window") {
      // Takes back a -root or -window-id that came earlier; one that comes later counts again.
      given_window = 0;
      root = false;
    } else if (name == "-window-id") {
      const auto text = value();
      if (!text) {
        // Messages quote the argument as it was typed, with its one or two dashes, not the
        // shortened name.
        return error(std::string(argument) + " needs a value");
      }
      const auto id = parse_window_id(*text);
      if (!id) {
        return error("bad value '" + std::string(*text) + "' for " + std::string(argument) +
                     " (a window id such as 0x1a00007)");
      }
      given_window = *id;
    } else if (name == "-display") {
      const auto text = value();
      if (!text) {
        return error(std::string(argument) + " needs a value");
      }
      options.display = std::string(*text);
    } else {
      return error(argument.starts_with("-")
                       ? "unknown option '" + std::string(argument) + "'"
                       : "unexpected argument '" + std::string(argument) + "'");
    }
  }
  if (given_window != 0) {
    options.target = SaverOptions::Target::window_id;
    options.window_id = given_window;
  } else if (root) {
    // A value that is unset or not a window id falls back to the root window without an error:
    // "junk" gives Target::root and id 0.
    const auto from_daemon =
        environment_window != nullptr ? parse_window_id(environment_window) : std::nullopt;
    options.target = from_daemon ? SaverOptions::Target::window_id : SaverOptions::Target::root;
    options.window_id = from_daemon.value_or(0);
  } else if (const auto from_daemon = environment_window != nullptr
                                          ? parse_window_id(environment_window)
                                          : std::nullopt) {
    options.target = SaverOptions::Target::window_id;
    options.window_id = *from_daemon;
  }
  return options;
}

std::string saver_help_text(std::string_view name, std::string_view description) {
  const std::string program(name);
  // The option names here are written out apart from the comparisons in parse_saver_options, so a
  // change to one needs the same change in the other. The text ends with its own newline, as the
  // caller's fputs adds none.
  return "Usage: " + program + " [-root | -window-id ID] [-display NAME] [--sound]\n" +
         std::string(description) +
         "\n"
         "A screen saver for an X screen-saver daemon, which starts it with the window to draw\n"
         "into and ends it with SIGTERM. The picture fills the window in the shape of a 4:3\n"
         "monitor, with black bars where the window's shape differs.\n"
         "\n"
         "  -root                  draw into the window the daemon names in XSCREENSAVER_WINDOW,\n"
         "                         or else into the root window\n"
         "  -window-id ID          draw into the window ID (for a preview)\n"
         "  -window                draw into a window of its own (the default without the others)\n"
         "  -display NAME          the X display (default: $DISPLAY)\n"
         "  --sound                play the speaker's sound (default: silent)\n"
         "  --help                 show this text\n"
         "  --version              show the name and version\n"
         "Each option is taken with one dash or two.\n"
         "\n"
         "Exit status:\n"
         "  0                      ended by SIGTERM, or its window was closed or destroyed\n"
         "  1                      no display, an unusable window, or the display closed\n"
         "  2                      a bad command line\n";
}

}  // namespace host::xsaver
