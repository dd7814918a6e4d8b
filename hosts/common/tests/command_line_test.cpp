// Which options each host takes: every option with every host, alone and after an option that
// the host does take, with the host's flag before or after it.
#include "hosts/common/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace host {
namespace {

using Action = CommandLine::Action;

// Puts a program name in front, as main() would get it, so the arguments start at argv[1]. The
// pointers borrow from the strings in arguments, which outlive the call to the parser.
CommandLine parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"testprog"};
  for (const std::string& a : arguments) {
    argv.push_back(a.c_str());
  }
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// One host as the tests choose it. The flag is empty for the window, which is what runs when no
// host is named; fitting goes before the option under test, so that the parser meets an accepted
// option before it knows the host.
struct HostCase {
  Action action;
  std::vector<std::string> flag;     // what chooses the host
  std::vector<std::string> fitting;  // an option the host takes
  std::string name;                  // as the error line names it
};

// The order is window, terminal, headless, the same as the takes array in the test below, which
// shares its index with this table.
const HostCase kHosts[] = {
    {Action::window, {}, {"--fullscreen"}, "the window"},
    {Action::terminal, {"--terminal"}, {"--mute"}, "--terminal"},
    {Action::headless, {"--headless"}, {"--seconds", "1"}, "--headless runs"},
};

// The three flags say which hosts accept the option. The value has to be a good one, so that a
// refusal can only come from the host and not from the value.
struct OptionCase {
  std::vector<std::string> option;  // the option with a good value
  bool window;
  bool terminal;
  bool headless;
};

// A new option needs a row here to be tried with every host. --png-size has a WIDTHxHEIGHT value
// because "shown" is refused by a headless run, though the option itself is accepted there.
const OptionCase kOptionsByHost[] = {
    {{"--fullscreen"}, true, false, false},
    {{"--window", "800x600"}, true, false, false},
    {{"--scale", "nearest"}, true, false, true},
    {{"--renderer", "software"}, true, false, false},
    {{"--verbose"}, true, false, false},
    {{"--capture-dir", "/tmp"}, true, false, false},
    {{"--mute"}, true, true, false},
    {{"--volume", "50"}, true, true, false},
    {{"--speaker", "raw"}, true, true, true},
    {{"--keys", "a{Enter}"}, false, false, true},
    {{"--seconds", "2"}, false, false, true},
    {{"--start-time", "12:00:00"}, false, false, true},
    {{"--png", "a.png"}, false, false, true},
    {{"--gif", "a.gif"}, false, false, true},
    {{"--wav", "a.wav"}, false, false, true},
    {{"--png-size", "1024x768"}, true, false, true},
    {{"--video", "a.mp4"}, false, false, true},
    {{"--video-size", "640x480"}, true, false, true},
    {{"--video-format", "webm"}, true, false, false},
};

// Flattens the parts into one argument list in their order: {"--terminal"} and {"--volume", "50"}
// become three arguments. An empty part, such as the window's flag, adds nothing.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Tries 19 options with 3 hosts in 2 arrangements, 114 command lines. The second arrangement puts
// the host's flag last, as in "--mute --fullscreen --terminal", so the check cannot depend on the
// host being known when the option is read.
TEST(CommandLineHosts, EveryOptionIsTakenByItsHostsAndRefusedByTheOthers) {
  for (const OptionCase& o : kOptionsByHost) {
    const bool takes[] = {o.window, o.terminal, o.headless};
    for (int h = 0; h < 3; ++h) {
      const HostCase& host = kHosts[h];
      // Where the option is also the host's fitting one, the second list holds it twice, as in
      // "--seconds 1 --seconds 2 --headless", so a repeated option has to be accepted as well.
      for (const std::vector<std::string>& arguments :
           {joined({host.flag, o.option}), joined({host.fitting, o.option, host.flag})}) {
        std::string shown;
        for (const std::string& a : arguments) {
          shown += " " + a;
        }
        const CommandLine c = parse(arguments);
        if (takes[h]) {
          EXPECT_EQ(c.action, host.action) << shown << ": " << c.error;
        } else {
          EXPECT_EQ(c.action, Action::error) << shown;
          // option[0] is the bare name without its value, which is how the error line has to begin
          // its sentence about the option.
          EXPECT_NE(c.error.find(o.option[0] + " is for "), std::string::npos) << shown;
          EXPECT_NE(c.error.find("not for " + host.name), std::string::npos)
              << shown << ": " << c.error;
        }
      }
    }
  }
}

// Whole messages are compared here, so the wording and the list of hosts count. In the second case
// --volume fits the terminal and is passed over, and --scale is reported rather than the later
// --window. Two host flags together are reported as such, even though --mute would not fit a
// headless run either.
TEST(CommandLineHosts, TheFirstOptionThatDoesNotFitIsNamedWithTheHostsItIsFor) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--terminal", "--mute", "--fullscreen"},
       "--fullscreen is for the window, not for --terminal"},
      {{"--terminal", "--volume", "50", "--scale", "nearest", "--window", "100x100"},
       "--scale is for the window and --headless runs, not for --terminal"},
      {{"--mute", "--headless"},
       "--mute is for the window and --terminal, not for --headless runs"},
      {{"--wav", "a.wav", "--terminal"}, "--wav is for --headless runs, not for --terminal"},
      {{"--speaker", "raw", "--keys", "a"}, "--keys is for --headless runs, not for the window"},
      {{"--terminal", "--headless", "--mute"}, "--terminal and --headless do not go together"},
      {{"--headless", "--png-size", "shown"},
       "--png-size shown is for the window; a headless run has none (give WIDTHxHEIGHT)"},
  };
  for (const auto& [arguments, message] : cases) {
    const CommandLine c = parse(arguments);
    EXPECT_EQ(c.action, Action::error) << message;
    EXPECT_EQ(c.error, message);
  }
}

// The volume comes before the host's flag and the other two after it, so choosing the terminal
// must not reset what was already read.
TEST(CommandLineHosts, TheTerminalKeepsTheSoundOptions) {
  const CommandLine c = parse({"--volume=40", "--terminal", "--mute", "--speaker", "raw"});
  ASSERT_EQ(c.action, Action::terminal) << c.error;
  EXPECT_TRUE(c.real_time.sound.muted);
  EXPECT_EQ(c.real_time.sound.volume, 40);
  EXPECT_EQ(c.real_time.sound.speaker, pc::SpeakerModel::raw);
}

// The options the settings file may fill in count only when given, and a screenshot size goes to
// the window and to --png alike.
TEST(CommandLine, NamesTheOptionsGivenAndTakesTheScreenshotSize) {
  // The names are listed in the order given and without their values: "--volume=40" counts as
  // "--volume", the form apply_settings expects.
  const CommandLine c = parse({"--volume=40", "--png-size", "shown", "--mute"});
  EXPECT_EQ(c.given, (std::vector<std::string>{"--volume", "--png-size", "--mute"}));
  EXPECT_EQ(c.real_time.captures.screenshot_size.kind, ScreenshotSize::Kind::shown);
  const CommandLine h = parse({"--headless", "--png-size=800x600"});
  EXPECT_EQ(h.headless.png_size, (ScreenshotSize{ScreenshotSize::Kind::given, {800, 600}}));
  EXPECT_EQ(parse({"--png-size", "big"}).action, Action::error);
}

// A number in range becomes the text of an answer, the digits followed by a carriage return, so 3
// gives "3\r". It is filled in for the real-time hosts and for headless runs alike, whichever host
// was chosen.
TEST(CommandLineAnswer, TheProgramsAnswerOptionIsTakenByEveryHostWithinItsRange) {
  constexpr AnswerOption kSaver{"--saver", 1, 4};
  // Differs from parse() above only in passing the program's own option to the parser, which does
  // not know --saver without it.
  const auto parse_with = [&](std::vector<std::string> arguments) {
    std::vector<const char*> argv = {"testprog"};
    for (const std::string& a : arguments) {
      argv.push_back(a.c_str());
    }
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), kSaver);
  };
  for (const HostCase& host : kHosts) {
    for (const std::vector<std::string>& given :
         {std::vector<std::string>{"--saver", "3"}, std::vector<std::string>{"--saver=3"}}) {
      std::vector<std::string> arguments = host.flag;
      arguments.insert(arguments.end(), given.begin(), given.end());
      const CommandLine c = parse_with(arguments);
      ASSERT_EQ(c.action, host.action) << host.name << ": " << c.error;
      EXPECT_EQ(c.real_time.answer, "3\r");
      EXPECT_EQ(c.headless.answer, "3\r");
    }
  }
  struct Bad {
    std::vector<std::string> arguments;
    std::string error;
  };
  // 0 and 5 lie just outside the range on either side, "2x" starts with a good number but has text
  // after it, and the last case ends before any value.
  const Bad bad[] = {
      {{"--saver", "0"}, "bad value '0' for --saver (a whole number from 1 to 4)"},
      {{"--saver=5"}, "bad value '5' for --saver (a whole number from 1 to 4)"},
      {{"--saver", "2x"}, "bad value '2x' for --saver (a whole number from 1 to 4)"},
      {{"--saver"}, "--saver needs a value"},
  };
  for (const Bad& b : bad) {
    const CommandLine c = parse_with(b.arguments);
    EXPECT_EQ(c.action, Action::error);
    EXPECT_EQ(c.error, b.error);
  }
  // A program without the option does not take it.
  const CommandLine other = parse({"--saver", "1"});
  EXPECT_EQ(other.action, Action::error);
  EXPECT_EQ(other.error, "unknown option '--saver'");
  // Without the option the answer stays empty, so no carriage return is added on its own.
  EXPECT_EQ(parse({}).real_time.answer, "");
}

TEST(CommandLineVideo, SizesAndFormatsAreCheckedAsTheyAreRead) {
  // The ending is matched whatever its case, while the name is kept exactly as typed.
  const CommandLine c = parse({"--headless", "--video", "clip.WebM", "--video-size", "640x480"});
  ASSERT_EQ(c.action, Action::headless) << c.error;
  EXPECT_EQ(c.headless.video, "clip.WebM");
  EXPECT_EQ(c.headless.video_width, 640);
  EXPECT_EQ(c.headless.video_height, 480);
  EXPECT_EQ(parse({"--headless", "--video", "-"}).action, Action::headless);  // MP4 on stdout
  const CommandLine gif = parse({"--video-format", "gif"});
  ASSERT_EQ(gif.action, Action::window) << gif.error;
  // GIF is kept as a flag of its own beside video_format; the other formats leave the flag false
  // and set the format, as mkv shows below.
  EXPECT_TRUE(gif.real_time.captures.video_gif);
  const CommandLine mkv = parse({"--video-format=mkv"});
  EXPECT_FALSE(mkv.real_time.captures.video_gif);
  EXPECT_EQ(mkv.real_time.captures.video_format, VideoFormat::mkv);

  // Each text is only a part of the error line, starting at the refused value. 641x480 differs
  // from the accepted 640x480 by a single pixel of width, "1440" has no height, and "mp4" is a
  // bare name without the dot of an ending.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--headless", "--video-size", "641x480"}, "'641x480' for --video-size (WIDTHxHEIGHT"},
      {{"--headless", "--video-size", "30x30"}, "'30x30' for --video-size"},
      {{"--headless", "--video-size", "8000x4000"}, "'8000x4000' for --video-size"},
      {{"--headless", "--video-size", "1440"}, "'1440' for --video-size"},
      {{"--headless", "--video", "clip.avi"}, "'clip.avi' for --video (a file ending in .mp4"},
      {{"--headless", "--video", "mp4"}, "'mp4' for --video"},
      {{"--video-format", "avi"}, "'avi' for --video-format (one of: mp4, webm, mkv, gif)"},
  };
  for (const auto& [arguments, message] : bad) {
    const CommandLine b = parse(arguments);
    EXPECT_EQ(b.action, Action::error) << message;
    EXPECT_NE(b.error.find(message), std::string::npos) << b.error;
  }
}

}  // namespace
}  // namespace host
