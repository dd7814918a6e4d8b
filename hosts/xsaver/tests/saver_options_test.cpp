// The screen saver's command line as the daemon and its dialog give it: which window is drawn
// into, with one dash or two, and the errors.
#include "hosts/xsaver/saver_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::xsaver {
namespace {

using Target = SaverOptions::Target;

// Puts a program name in front, since the parser starts at index 1. The pointers borrow from
// arguments, which lives through the call, and the options returned hold copies of their own. No
// null pointer ends the list, as the parser goes by argc alone.
SaverOptions parse(const std::vector<std::string>& arguments, const char* environment = nullptr) {
  std::vector<const char*> argv = {"fendrak-lines"};
  for (const std::string& a : arguments) {
    argv.push_back(a.c_str());
  }
  return parse_saver_options(static_cast<int>(argv.size()), argv.data(), environment);
}

TEST(SaverOptions, TheWindowComesFromTheIdTheDaemonsVariableOrTheRoot) {
  struct Case {
    std::vector<std::string> arguments;
    const char* environment;
    Target target;
    unsigned long window;
  };
  // Each row is the arguments, the environment value, and the target and id expected. 0x40000a and
  // 4194314 are the same number, so both notations are covered.
  const Case cases[] = {
      {{}, nullptr, Target::own_window, 0},
      {{"-root"}, nullptr, Target::root, 0},
      {{"--root"}, nullptr, Target::root, 0},
      {{"--root"}, "0x40000a", Target::window_id, 0x40000a},  // the daemon's own window
      {{"--root"}, "4194314", Target::window_id, 4194314},
      {{"--root"}, "junk", Target::root, 0},
      {{}, "0x40000a", Target::window_id, 0x40000a},
      {{"-window-id", "0x1a00007"}, nullptr, Target::window_id, 0x1a00007},
      {{"--window-id", "123"}, "0x40000a", Target::window_id, 123},  // the option wins
      {{"-root", "-window-id", "0x5"}, nullptr, Target::window_id, 5},
      {{"-root", "-window"}, nullptr, Target::own_window, 0},
  };
  for (const Case& c : cases) {
    const SaverOptions options = parse(c.arguments, c.environment);
    // A wrong action stops the test here and prints the parser's message, since the checks below
    // mean nothing for a failed parse; those let the remaining rows run.
    ASSERT_EQ(options.action, SaverOptions::Action::run) << options.error;
    EXPECT_EQ(options.target, c.target) << c.arguments.size();
    EXPECT_EQ(options.window_id, c.window);
  }
}

TEST(SaverOptions, SoundDisplayHelpAndErrors) {
  EXPECT_FALSE(parse({"-root"}).sound);
  EXPECT_TRUE(parse({"-root", "--sound"}).sound);
  EXPECT_EQ(parse({"-display", ":7", "-root"}).display, ":7");
  EXPECT_EQ(parse({"--help"}).action, SaverOptions::Action::help);
  EXPECT_EQ(parse({"-version"}).action, SaverOptions::Action::version);
  // The texts are compared whole, so rewording a message means changing it here too. The bad ids
  // cover separate refusals: zero, no hexadecimal digits after the prefix, and 0x40000000, which
  // is above the largest id taken, 0x1FFFFFFF.
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"-window-id"}, "-window-id needs a value"},
      {{"-window-id", "0"}, "bad value '0' for -window-id (a window id such as 0x1a00007)"},
      {{"-window-id", "0xZZ"}, "bad value '0xZZ' for -window-id (a window id such as 0x1a00007)"},
      {{"-window-id", "0x40000000"},
       "bad value '0x40000000' for -window-id (a window id such as 0x1a00007)"},
      {{"-fps"}, "unknown option '-fps'"},
      {{"stray"}, "unexpected argument 'stray'"},
  };
  for (const auto& [arguments, error] : errors) {
    const SaverOptions options = parse(arguments);
    EXPECT_EQ(options.action, SaverOptions::Action::error);
    EXPECT_EQ(options.error, error);
  }
}

}  // namespace
}  // namespace host::xsaver
