// The command line against a small model of its rules: the input picks arguments from a set of
// options, values (good and bad) and strays; the model reads them as the help text describes
// (--help, -h and --version end the reading, an unknown option or argument, a missing, empty or
// bad value is an error, --terminal and --headless exclude each other, an option not for the chosen
// host is an error) and must agree with the parser on the action and, for a run, on every value
// read. Any argument list parses to one action, and an error says what is wrong in one line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "hosts/common/command_line.h"

namespace {

using host::CommandLine;
using Action = host::CommandLine::Action;

// What the input's bytes choose from.
constexpr const char* kTokens[] = {
    "--headless", "--terminal", "--mute", "--help", "-h",     "--version",   "--seconds", "--keys",
    "--gif",      "--volume",   "0",      "2.5",    "86400",  "86401",       "-1",        "abc",
    "50",         "101",        "x.gif",  "stray",  "--nope", "--seconds=7", "--mute=1",  "",
};

struct Model {
  Action action = Action::window;
  double seconds = 10;
  std::string keys;
  std::string gif;
  bool muted = false;
  int volume = 100;
};

std::optional<double> seconds_value(const std::string& v) {
  if (v == "0")
    return 0.0;
  if (v == "2.5")
    return 2.5;
  if (v == "86400")
    return 86400.0;
  if (v == "50")
    return 50.0;
  if (v == "101")
    return 101.0;
  return std::nullopt;
}

std::optional<int> volume_value(const std::string& v) {
  if (v == "0")
    return 0;
  if (v == "50")
    return 50;
  return std::nullopt;
}

Model model(const std::vector<std::string>& args) {
  Model m;
  Model error;
  error.action = Action::error;
  bool headless = false;
  bool terminal = false;
  bool headless_only = false;  // --seconds, --keys, --gif
  bool not_headless = false;   // --mute, --volume
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name == "--seconds=7") {
      name = "--seconds";
      value = "7";
    }
    if (name == "--mute=1") {
      return error;  // a flag takes no value
    }
    if (name == "--help" || name == "-h") {
      m.action = Action::help;
      return m;
    }
    if (name == "--version") {
      m.action = Action::version;
      return m;
    }
    if (name == "--headless" || name == "--terminal" || name == "--mute") {
      headless = headless || name == "--headless";
      terminal = terminal || name == "--terminal";
      m.muted = m.muted || name == "--mute";
      not_headless = not_headless || name == "--mute";
      continue;
    }
    if (name != "--seconds" && name != "--keys" && name != "--gif" && name != "--volume") {
      return error;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        return error;
      }
      value = args[++i];
    }
    if (value->empty() && name != "--seconds" && name != "--volume") {
      return error;  // a file or a script that is nothing
    }
    if (name == "--seconds") {
      const auto s = *value == "7" ? std::optional<double>(7.0) : seconds_value(*value);
      if (!s) {
        return error;
      }
      m.seconds = *s;
      headless_only = true;
    } else if (name == "--keys") {
      m.keys = *value;
      headless_only = true;
    } else if (name == "--gif") {
      m.gif = *value;
      headless_only = true;
    } else {
      const auto v = volume_value(*value);
      if (!v) {
        return error;
      }
      m.volume = *v;
      not_headless = true;
    }
  }
  if ((headless && terminal) || (headless && not_headless) || (!headless && headless_only)) {
    return error;
  }
  m.action = headless ? Action::headless : terminal ? Action::terminal : Action::window;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  for (std::size_t i = 0; i < size && args.size() < 12; ++i) {
    args.emplace_back(kTokens[data[i] % std::size(kTokens)]);
  }
  std::vector<const char*> argv = {"program"};
  for (const std::string& a : args) {
    argv.push_back(a.c_str());
  }
  const host::CommandLine got =
      host::parse_command_line(static_cast<int>(argv.size()), argv.data());
  const Model want = model(args);
  FUZZ_CHECK(got.action == want.action);
  FUZZ_CHECK((got.action == Action::error) == !got.error.empty());
  FUZZ_CHECK(got.error.find('\n') == std::string::npos);
  if (got.action == Action::headless) {
    FUZZ_CHECK(got.headless.seconds == want.seconds);
    FUZZ_CHECK(got.headless.keys == want.keys);
    FUZZ_CHECK(got.headless.gif.string() == want.gif);
  }
  if (got.action == Action::window || got.action == Action::terminal) {
    FUZZ_CHECK(got.real_time.sound.muted == want.muted);
    FUZZ_CHECK(got.real_time.sound.volume == want.volume);
  }
  // The same arguments, the same reading.
  const host::CommandLine again =
      host::parse_command_line(static_cast<int>(argv.size()), argv.data());
  FUZZ_CHECK(again.action == got.action && again.error == got.error);
  return 0;
}
