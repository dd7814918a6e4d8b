#include "hosts/common/command_line.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "hosts/common/host_keys.h"
#include "hosts/common/text_numbers.h"

namespace host {
namespace {

enum class Kind { flag, value };

// The hosts an option is for, as bits. The window takes everything about the picture and the
// sound; the terminal draws the picture its own way and takes only the sound's options; a
// headless run takes its script and files, and the speaker model of its WAV.
constexpr unsigned kWindow = 1;
constexpr unsigned kTerminal = 2;
constexpr unsigned kHeadless = 4;
constexpr unsigned kEveryHost = kWindow | kTerminal | kHeadless;

struct OptionSpec {
  std::string_view name;
  Kind kind;
  unsigned hosts;
};

constexpr OptionSpec kOptions[] = {
    {"--help", Kind::flag, kEveryHost},
    {"--version", Kind::flag, kEveryHost},
    {"--fullscreen", Kind::flag, kWindow},
    {"--window", Kind::value, kWindow},
    {"--scale", Kind::value, kWindow | kHeadless},
    {"--mute", Kind::flag, kWindow | kTerminal},
    {"--volume", Kind::value, kWindow | kTerminal},
    {"--capture-dir", Kind::value, kWindow},
    {"--headless", Kind::flag, kHeadless},
    {"--keys", Kind::value, kHeadless},
    {"--seconds", Kind::value, kHeadless},
    {"--start-time", Kind::value, kHeadless},
    {"--png", Kind::value, kHeadless},
    {"--gif", Kind::value, kHeadless},
    {"--wav", Kind::value, kHeadless},
    {"--video", Kind::value, kHeadless},
    {"--video-size", Kind::value, kWindow | kHeadless},
    {"--video-format", Kind::value, kWindow},
    {"--terminal", Kind::flag, kTerminal},
    {"--speaker", Kind::value, kEveryHost},
    // The audio would say its choices in the terminal too, but its later lines would land on the
    // screen the terminal host draws.
    {"--verbose", Kind::flag, kWindow},
    {"--renderer", Kind::value, kWindow},
    {"--png-size", Kind::value, kWindow | kHeadless},
};

// The hosts as the error lines name them.
constexpr std::pair<unsigned, std::string_view> kHostNames[] = {
    {kWindow, "the window"}, {kTerminal, "--terminal"}, {kHeadless, "--headless runs"}};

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

constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;
constexpr double kMaxSeconds = 86400;

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

std::optional<double> parse_seconds(std::string_view text) {
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !(value >= 0) ||
      value > kMaxSeconds) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> parse_time_of_day(std::string_view text) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  const auto h = parse_whole_number(text.substr(0, first), 0, 23);
  const auto m = parse_whole_number(text.substr(first + 1, second - first - 1), 0, 59);
  const auto s = parse_whole_number(text.substr(second + 1), 0, 59);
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
    c.window.window_width = size->width;
    c.window.window_height = size->height;
  } else if (name == "--scale") {
    const auto mode = parse_scale_mode(value);
    if (!mode) {
      return "one of: sharp, integer, nearest";
    }
    c.window.scale = *mode;
    c.headless.scale = *mode;
  } else if (name == "--video-size") {
    const auto size = parse_size(value, kMinVideoSide, kMaxVideoSide);
    if (!size || size->width % 2 != 0 || size->height % 2 != 0) {
      return "WIDTHxHEIGHT in pixels, even numbers from 32 to 7680";
    }
    c.window.video_width = c.headless.video_width = size->width;
    c.window.video_height = c.headless.video_height = size->height;
  } else if (name == "--video-format") {
    const auto format = parse_video_format(value);
    if (!format && value != "gif") {
      return "one of: mp4, webm, mkv, gif";
    }
    c.window.video_gif = !format;
    c.window.video_format = format.value_or(VideoFormat::mp4);
  } else if (name == "--speaker") {
    const auto model = parse_speaker_model(value);
    if (!model) {
      return "one of: filtered, raw";
    }
    c.window.speaker = *model;
    c.headless.speaker = *model;
  } else if (name == "--renderer") {
    if (value == "auto") {
      c.window.renderer = RendererChoiceMode::automatic;
    } else if (value == "software") {
      c.window.renderer = RendererChoiceMode::software;
    } else if (value == "gpu") {
      c.window.renderer = RendererChoiceMode::gpu;
    } else {
      return "one of: auto, software, gpu";
    }
  } else if (name == "--png-size") {
    const auto size = parse_screenshot_size(value);
    if (!size) {
      return "native, shown or WIDTHxHEIGHT, each from 16 to 16384";
    }
    c.window.screenshot_size = *size;
    c.headless.png_size = *size;
  } else if (name == "--volume") {
    const auto v = parse_whole_number(value, 0, 100);
    if (!v) {
      return "a whole number from 0 to 100";
    }
    c.window.volume = *v;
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
    return "not empty";
  } else if (name == "--capture-dir") {
    c.window.capture_dir = std::string(value);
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
  }
  return std::nullopt;
}

CommandLine error(std::string text) {
  CommandLine c;
  c.action = CommandLine::Action::error;
  c.error = std::move(text);
  return c;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const AnswerOption& answer) {
  CommandLine c;
  bool headless = false;
  bool terminal = false;
  std::vector<const OptionSpec*> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionSpec* option = argument.starts_with("--") ? find_option(name) : nullptr;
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
      c.window.answer = std::string(value) + "\r";
      c.headless.answer = c.window.answer;
      continue;
    }
    if (option == nullptr) {
      if (argument == "-h") {
        c.action = CommandLine::Action::help;
        return c;
      }
      return error(argument.starts_with("-") ? "unknown option '" + std::string(name) + "'"
                                             : "unexpected argument '" + std::string(argument) +
                                                   "' (the program takes options only)");
    }
    if (option->kind == Kind::flag && equals != std::string_view::npos) {
      return error(std::string(name) + " takes no value");
    }
    given.push_back(option);
    c.given.emplace_back(name);
    if (name == "--help") {
      c.action = CommandLine::Action::help;
      return c;
    }
    if (name == "--version") {
      c.action = CommandLine::Action::version;
      return c;
    }
    if (option->kind == Kind::flag) {
      headless = headless || name == "--headless";
      terminal = terminal || name == "--terminal";
      c.window.full_screen = c.window.full_screen || name == "--fullscreen";
      c.window.muted = c.window.muted || name == "--mute";
      c.window.verbose = c.window.verbose || name == "--verbose";
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return error(std::string(name) + " needs a value");
    }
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
  const unsigned host = headless ? kHeadless : terminal ? kTerminal : kWindow;
  for (const OptionSpec* option : given) {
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
  text +=
      "\n"
      "Window options (--terminal takes the three that say so; headless runs take --speaker):\n"
      "  --fullscreen           start in full screen\n"
      "  --window WIDTHxHEIGHT  the window's size at start (default: the largest whole multiple\n"
      "                         of 320x240 within 85% of the screen: 960x720 on 1280x1024 and\n"
      "                         1920x1080, 2240x1680 on 3840x2160)\n"
      "  --scale MODE           how the picture is scaled to the window (and a headless\n"
      "                         video): sharp (the default: even pixels at any size), integer\n"
      "                         (whole-number factors, black borders) or nearest; where no\n"
      "                         whole-number factors give a shape within a tenth of 4:3\n"
      "                         (720x400 and 640x200 at most sizes), integer takes the\n"
      "                         largest whole-number factor for the rows and makes the width\n"
      "                         4:3 as sharp does\n"
      "  --mute                 keep the speaker silent (also with --terminal)\n"
      "  --volume 0-100         the speaker's loudness in percent (default 100; also with\n"
      "                         --terminal)\n"
      "  --speaker MODEL        filtered (the default: a model of a PC speaker's sound) or raw\n"
      "                         (the bare square wave); also with --terminal, and for --wav\n"
      "  --verbose              say on standard error how the window draws and sounds, and why\n"
      "  --renderer MODE        auto (the GPU where it is real hardware), software or gpu\n"
      "  --capture-dir DIR      where screenshots and recordings go (default: the working\n"
      "                         directory)\n"
      "  --png-size SIZE        what Ctrl+F5 (and --png) saves: native (the default: the\n"
      "                         picture at its own size, 640x200 say), shown (as the window\n"
      "                         shows it: 4:3, sharp, at the window's size) or WIDTHxHEIGHT\n"
      "                         (4:3 and sharp, the largest that fits; also with --headless)\n"
      "  --video-format FORMAT  what Ctrl+F7 records: mp4 (the default), webm, mkv or gif\n"
      "\n"
      "In a terminal (a local one, over SSH, a text console; no display server needed):\n"
      "  --terminal             run in the terminal the program was started from (with\n"
      "                         --mute, --volume and --speaker; Ctrl+] quits, Ctrl+\\ pauses,\n"
      "                         Ctrl+^ mutes)\n"
      "\n"
      "Headless runs (no window, no sound device; virtual time, as fast as the machine allows):\n"
      "  --headless             run without a window\n"
      "  --keys SCRIPT          keys to type: text, named keys in braces ({Enter} {Esc} {Tab}\n"
      "                         {Backspace} {Space} {Up} {Down} {Left} {Right} {Home} {End}\n"
      "                         {PgUp} {PgDn} {Ins} {Del} {F1}-{F12} {Ctrl+A}-{Ctrl+Z}),\n"
      "                         {wait SECONDS} between them, {{ for a brace; none is lost:\n"
      "                         a key that finds 15 keys waiting waits its turn (no beep),\n"
      "                         and a wait counts from the key before it going in\n"
      "  --seconds N            the time budget in seconds (default 10)\n"
      "  --start-time HH:MM:SS  the clock at start (default 00:00:00)\n"
      "  --png FILE             save the last picture\n"
      "  --gif FILE             record the pictures as an animated GIF\n"
      "  --wav FILE             record the speaker as a WAV (48 kHz, 16-bit mono; at most\n"
      "                         44739 seconds, what a WAV file holds)\n"
      "  --video FILE           record picture and sound as a video, by the extension: .mp4\n"
      "                         (H.264 and AAC, plays and uploads anywhere), .webm (VP9 and\n"
      "                         Opus) or .mkv (lossless: FFV1 and FLAC); - is MP4\n"
      "                         A FILE of - is standard output; a device or a FIFO is written\n"
      "                         directly; two of them cannot name one file\n"
      "  --video-size WxH       the video's frame size, even numbers (default 1440x1080; the\n"
      "                         picture 4:3 in it, scaled as --scale says); also in the window\n";
  text += "  For a clip ready to post: " + name + " --headless --seconds 20 --video clip.mp4\n";
  text +=
      "\n"
      "The window reads its lasting settings from $XDG_CONFIG_HOME/fendrak/settings\n"
      "(~/.config/fendrak/settings): lines of scale = MODE, volume = 0-100, speaker = MODEL,\n"
      "window = WIDTHxHEIGHT; options given here count over them. Ctrl+F10 and resizing the\n"
      "window write their change into it.\n"
      "\n"
      "An option given with a host that does not take it is refused (status 2).\n"
      "\n"
      "  --help                 show this text\n"
      "  --version              show the program's name and version\n"
      "\n"
      "Host keys (in the window; the program never sees them; captures go to the capture "
      "folder):\n";
  for (const HostKeyHelp& key : kHostKeyHelp) {
    std::string what(key.what);
    if (const std::size_t at = what.find("{program}"); at != std::string::npos) {
      what.replace(at, std::string_view("{program}").size(), name);
    }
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
