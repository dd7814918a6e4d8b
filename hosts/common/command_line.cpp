/*
 * Turns the argument list into one CommandLine in a single pass, then checks the choice of host
 * once all arguments are read. Each argument is looked up in the option table; flags go through
 * apply_flag, and options with a value through apply, which writes into the settings or returns
 * the wording for the error line. Because the host may be named last, settings that both kinds of
 * run use are stored for both, and the rows seen are kept for the final check. The remaining
 * functions build the texts for --help and for errors.
 */
#include "hosts/common/command_line.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "hosts/common/host_keys.h"
#include "hosts/common/option_table.h"
#include "hosts/common/text_numbers.h"

namespace host {
namespace {

// The hosts as the error lines name them.
constexpr std::pair<unsigned, std::string_view> kHostNames[] = {
    {kForWindow, "the window"}, {kForTerminal, "--terminal"}, {kForHeadless, "--headless runs"}};

// Joins the names of the hosts whose bits are set: one bit gives "the window", two give "the
// window and --terminal", three give "the window, --terminal and --headless runs". An empty mask
// gives an empty text.
std::string host_names(unsigned hosts) {
  std::vector<std::string_view> names;
  for (const auto& [bit, name] : kHostNames) {
    if ((hosts & bit) != 0) {
      names.push_back(name);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The error texts in apply spell these limits out as digits, so a change here needs the same
// change there.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;
constexpr double kMaxSeconds = 86400;

// Matches the whole name only, so a shortened option is unknown. The result points into the table
// itself, which lets the parser keep it for the host check.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& option : kOptionRows) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

// Accepts a decimal number that fills the whole text: "1.5" passes, while "10s" fails because
// from_chars stops before its end.
std::optional<double> parse_seconds(std::string_view text) {
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "nan", for which each comparison is false; !(value >= 0) turns it away
  // where value < 0 would let it through.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !(value >= 0) ||
      value > kMaxSeconds) {
    return std::nullopt;
  }
  return value;
}

// Needs two colons and gives seconds since midnight: "7:05:09" becomes 7 * 3600 + 5 * 60 + 9 =
// 25509.
std::optional<int> parse_time_of_day(std::string_view text) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  const auto h = parse_whole_number(text.substr(0, first), 0, 23);
  const auto m = parse_whole_number(text.substr(first + 1, second - first - 1), 0, 59);
  const auto s = parse_whole_number(text.substr(second + 1), 0, 59);
  // The length of each piece is tested apart from its value, so "007:00:00" is refused although 7
  // is a possible hour.
  if (!h || !m || !s || first > 2 || second - first - 1 > 2 || text.size() - second - 1 > 2) {
    return std::nullopt;
  }
  return *h * 3600 + *m * 60 + *s;
}

// Applies one option's value; returns what a bad value should have been, or nothing when good.
std::optional<std::string> apply(std::string_view name, std::string_view value, CommandLine& c) {
  if (name == "--window") {
    const auto size = parse_size(value, kMinWindowSide, kMaxWindowSide);
    if (!size) {
      return "WIDTHxHEIGHT in pixels, each from 64 to 16384";
    }
    c.real_time.window.width = size->width;
    c.real_time.window.height = size->height;
  } else if (name == "--scale") {
    const auto mode = parse_scale_mode(value);
    if (!mode) {
      return "one of: sharp, integer, nearest";
    }
    // Stored for both hosts, since --headless may still follow on the command line.
    c.real_time.window.scale = *mode;
    c.headless.scale = *mode;
  } else if (name == "--video-size") {
    const auto size = parse_size(value, kMinVideoSide, kMaxVideoSide);
    if (!size || size->width % 2 != 0 || size->height % 2 != 0) {
      return "WIDTHxHEIGHT in pixels, even numbers from 32 to 7680";
    }
    c.real_time.captures.video_width = c.headless.video_width = size->width;
    c.real_time.captures.video_height = c.headless.video_height = size->height;
  } else if (name == "--video-format") {
    const auto format = parse_video_format(value);
    if (!format && value != "gif") {
      return "one of: mp4, webm, mkv, gif";
    }
    // GIF is a flag beside the format rather than one of its values. For "gif" the format is
    // empty, so video_gif is set and video_format merely holds mp4.
    c.real_time.captures.video_gif = !format;
    c.real_time.captures.video_format = format.value_or(VideoFormat::mp4);
  } else if (name == "--speaker") {
    const auto model = parse_speaker_model(value);
    if (!model) {
      return "one of: filtered, raw";
    }
    c.real_time.sound.speaker = *model;
    c.headless.speaker = *model;
  } else if (name == "--renderer") {
    if (value == "auto") {
      c.real_time.window.renderer = RendererChoiceMode::automatic;
    } else if (value == "software") {
      c.real_time.window.renderer = RendererChoiceMode::software;
    } else if (value == "gpu") {
      c.real_time.window.renderer = RendererChoiceMode::gpu;
    } else {
      return "one of: auto, software, gpu";
    }
  } else if (name == "--png-size") {
    const auto size = parse_screenshot_size(value);
    if (!size) {
      return "native, shown or WIDTHxHEIGHT, each from 16 to 16384";
    }
    c.real_time.captures.screenshot_size = *size;
    c.headless.png_size = *size;
  } else if (name == "--volume") {
    const auto v = parse_whole_number(value, 0, 100);
    if (!v) {
      return "a whole number from 0 to 100";
    }
    c.real_time.sound.volume = *v;
  } else if (name == "--seconds") {
    const auto s = parse_seconds(value);
    if (!s) {
      return "seconds from 0 to 86400";
    }
    c.headless.seconds = *s;
  } else if (name == "--start-time") {
    const auto t = parse_time_of_day(value);
    if (!t) {
      return "a time of day HH:MM:SS";
    }
    c.headless.start_seconds = *t;
  } else if (value.empty()) {
    // Options from here on take free text or a path, and an empty one would look the same as an
    // option that was not given. The branches above come first because they judge their own
    // values.
    return "not empty";
  } else if (name == "--capture-dir") {
    c.real_time.captures.folder = std::string(value);
  } else if (name == "--keys") {
    c.headless.keys = std::string(value);
  } else if (name == "--png") {
    c.headless.png = std::string(value);
  } else if (name == "--gif") {
    c.headless.gif = std::string(value);
  } else if (name == "--wav") {
    c.headless.wav = std::string(value);
  } else if (name == "--video") {
    if (!video_format_for(value) && value != "-") {
      return "a file ending in .mp4, .webm or .mkv, or - for MP4 on standard output";
    }
    c.headless.video = std::string(value);
  } else {
    return "an option this build does not read";  // a row of the table without its reading
  }
  return std::nullopt;
}

// Sets what a flag says; false for a flag the table has and this code does not know.
bool apply_flag(std::string_view name, CommandLine& c, bool& headless, bool& terminal) {
  // The two host flags go to the caller's variables instead of c.action, so that giving both can
  // still be noticed after the loop, in whichever order they came.
  if (name == "--headless") {
    headless = true;
  } else if (name == "--terminal") {
    terminal = true;
  } else if (name == "--fullscreen") {
    c.real_time.window.full_screen = true;
  } else if (name == "--mute") {
    c.real_time.sound.muted = true;
  } else if (name == "--verbose") {
    c.real_time.window.verbose = true;
  } else {
    return false;
  }
  return true;
}

// Starts from a fresh CommandLine, so an error result carries none of the settings read before it.
CommandLine error(std::string text) {
  CommandLine c;
  c.action = CommandLine::Action::error;
  c.error = std::move(text);
  return c;
}

// The text with each mark replaced.
std::string replaced(std::string_view text, std::string_view mark, std::string_view by) {
  // The search goes on behind each replaced mark, so a mark inside the replacement is not expanded
  // again. The mark must not be empty: it would be found at 0 each time and the loop would never
  // end.
  std::string result;
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark)) {
    result += std::string(text.substr(0, at)) + std::string(by);
    text.remove_prefix(at + mark.size());
  }
  return result + std::string(text);
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const AnswerOption& answer) {
  CommandLine c;
  bool headless = false;
  bool terminal = false;
  std::vector<const OptionRow*> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    // Without '=' the position is npos, and substr then gives the whole argument; "--scale=sharp"
    // gives "--scale".
    const std::string_view name = argument.substr(0, equals);
    const OptionRow* option = argument.starts_with("--") ? find_option(name) : nullptr;
    // The table is asked first, so a program's own option cannot take over a name that the table
    // has. This option is recorded in neither list of given options, which is why the host check
    // at the end passes over it.
    if (option == nullptr && !answer.name.empty() && name == answer.name) {
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return error(std::string(name) + " needs a value");
      }
      if (!parse_whole_number(value, answer.low, answer.high)) {
        return error("bad value '" + std::string(value) + "' for " + std::string(name) +
                     " (a whole number from " + std::to_string(answer.low) + " to " +
                     std::to_string(answer.high) + ")");
      }
      // The value is kept as typed, with "\r" for Enter: 3 becomes "3\r". If the option is
      // repeated, the last value holds.
      c.real_time.answer = std::string(value) + "\r";
      c.headless.answer = c.real_time.answer;
      continue;
    }
    if (option == nullptr) {
      // Handled here because only arguments starting with "--" are looked up in the table.
      if (argument == "-h") {
        c.action = CommandLine::Action::help;
        return c;
      }
      return error(argument.starts_with("-") ? "unknown option '" + std::string(name) + "'"
                                             : "unexpected argument '" + std::string(argument) +
                                                   "' (the program takes options only)");
    }
    if (!option->takes_value() && equals != std::string_view::npos) {
      return error(std::string(name) + " takes no value");
    }
    given.push_back(option);
    c.given.emplace_back(name);
    // Returns before the host checks, so --help works beside options that do not go together. A
    // problem earlier in the line still wins, as the loop has already returned its error.
    if (name == "--help") {
      c.action = CommandLine::Action::help;
      return c;
    }
    if (name == "--version") {
      c.action = CommandLine::Action::version;
      return c;
    }
    if (!option->takes_value()) {
      if (!apply_flag(name, c, headless, terminal)) {
        return error(std::string(name) + " is an option this build does not read");
      }
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like: in "--keys --mute" the value is
      // "--mute", and the increment keeps it from being read as an option.
      value = argv[++i];
    } else {
      return error(std::string(name) + " needs a value");
    }
    // A result here means failure: apply returns what the value should have been, and nothing when
    // it was stored.
    if (const auto wanted = apply(name, value, c)) {
      return error("bad value '" + std::string(value) + "' for " + std::string(name) + " (" +
                   *wanted + ")");
    }
  }
  if (headless && terminal) {
    return error("--terminal and --headless do not go together");
  }
  if (headless && c.headless.png_size.kind == ScreenshotSize::Kind::shown) {
    return error("--png-size shown is for the window; a headless run has none (give WIDTHxHEIGHT)");
  }
  // The host is settled only after the loop, so "--png a.png --headless" is judged the same as the
  // reverse order. Rows are checked in the order given, and the first that lacks this host's bit
  // is reported.
  const unsigned host = headless ? kForHeadless : terminal ? kForTerminal : kForWindow;
  for (const OptionRow* option : given) {
    if ((option->hosts & host) == 0) {
      return error(std::string(option->name) + " is for " + host_names(option->hosts) +
                   ", not for " + host_names(host));
    }
  }
  c.action = headless   ? CommandLine::Action::headless
             : terminal ? CommandLine::Action::terminal
                        : CommandLine::Action::window;
  return c;
}

// For a program "demo" this gives "demo: --mute takes no value; try 'demo --help'", without a line
// end.
std::string usage_error(std::string_view program, std::string_view error) {
  return std::string(program) + ": " + std::string(error) + "; try '" + std::string(program) +
         " --help'";
}

std::string help_text(std::string_view program, std::string_view program_help) {
  const std::string name(program);
  std::string text = "Usage: " + name + " [OPTION]...\n" + std::string(program_help);
  if (!text.ends_with('\n')) {
    text += '\n';
  }
  text += replaced(kOptionsHelp, "{program}", name);
  text +=
      "\n"
      "Host keys (in the window; the program never sees them; captures go to the capture "
      "folder):\n";
  for (const HostKeyHelp& key : kHostKeyHelp) {
    const std::string what = replaced(key.what, "{program}", name);
    // Pads the keys to 23 characters, so that descriptions start in the same column as those of
    // the exit statuses below. Keys must be no longer than 23 characters, because the unsigned
    // subtraction would wrap to a huge count.
    text += "  " + std::string(key.keys) + std::string(23 - key.keys.size(), ' ') + what + "\n";
  }
  text +=
      "\n"
      "Exit status:\n"
      "  0                      a normal end, the window closed, or a headless run's time used up\n"
      "  1                      no window could be opened, the display closed, or a headless\n"
      "                         capture not written\n"
      "  2                      a bad command line or key script\n"
      "  129, 130, 143          ended by SIGHUP, SIGINT or SIGTERM (128 + the signal)\n"
      "  other                  the code of an error stop (its message goes to standard error)\n";
  return text;
}

}  // namespace host
