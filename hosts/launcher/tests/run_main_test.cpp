// The command line as a user meets it: --help and --version, one line and status 2 for anything
// wrong, and headless runs whose status is the program's.
#include "hosts/launcher/run_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console/console.h"
#include "hosts/common/option_table.h"
#include "testing/capture_readers.h"
#include "testing/test_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Both paragraphs matter: the help test looks for a piece of each in the --help output, so a
// reworded text here needs its parts there changed too.
constexpr char kHelp[] = "Shows a test.\n\nKeys:\n  Esc    ends the program\n";

// What one call of run_main left behind: its return value and all that it wrote to the two
// standard streams meanwhile.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Calls run_main inside the test process with both standard streams captured. The arguments are
// taken by value because the program's name goes in front of them and argv points into their
// characters. That name has to go in before the first pointer is taken: a later insertion could
// move the strings and leave the pointers dangling.
Outcome run(console::Program program, std::vector<std::string> arguments,
            AnswerOption answer = {}) {
  arguments.insert(arguments.begin(), "testprog");
  std::vector<char*> argv;
  for (std::string& a : arguments) {
    argv.push_back(a.data());
  }
  // As for a real main, argv ends with a null pointer that argc leaves out: {"--mute", "-h"} gives
  // argc 3 and four pointers.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Outcome o;
  o.status = run_main({"testprog", "1.0", kHelp, std::move(program), answer},
                      static_cast<int>(arguments.size()), argv.data());
  // Both captures have to end before the next run, as googletest allows one capture of a stream at
  // a time.
  o.out = ::testing::internal::GetCapturedStdout();
  o.err = ::testing::internal::GetCapturedStderr();
  return o;
}

// Stands in for the program wherever run_main must answer by itself; being started fails the test,
// but the remaining checks still run.
void never_started() { ADD_FAILURE() << "the program ran"; }

TEST(CommandLine, HelpAndVersionAnswerWithoutRunning) {
  const Outcome help = run(never_started, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part :
       {"Usage: testprog [OPTION]...", "Shows a test.", "Esc    ends the program", "--fullscreen",
        "--capture-dir DIR", "--headless", "{wait SECONDS}", "Alt+Enter", "testprog-NNNN.png",
        "Exit status:"}) {
    // Looks for pieces, not the whole text, so the layout of the help may change freely; the
    // streamed part names the piece that is missing.
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // The request for help still wins when another valid option stands before it.
  EXPECT_EQ(run(never_started, {"--mute", "-h"}).status, 0);
  const Outcome version = run(never_started, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "testprog 1.0\n");
}

TEST(CommandLine, AnythingWrongIsOneLineNamingItAndStatusTwo) {
  // Each case pairs the arguments with the start of the expected message. Some messages stop
  // before the reason in brackets, which is then left unchecked. In the --terminal case --mute is
  // accepted, so the message has to name --fullscreen, the later option.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--colour"}, "unknown option '--colour'"},
      {{"-x"}, "unknown option '-x'"},
      {{"promo"}, "unexpected argument 'promo'"},
      {{"--window", "800"}, "bad value '800' for --window"},
      {{"--window=10x10"}, "bad value '10x10' for --window"},
      {{"--window", "800x600x2"}, "bad value '800x600x2'"},
      {{"--volume", "101"}, "bad value '101' for --volume (a whole number from 0 to 100)"},
      {{"--volume=-1"}, "bad value '-1' for --volume"},
      {{"--scale", "smooth"}, "bad value 'smooth' for --scale (one of: sharp, integer, nearest)"},
      {{"--volume"}, "--volume needs a value"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--capture-dir", "/no/such/folder"}, "--capture-dir '/no/such/folder' is no folder"},
      {{"--keys", "{Enter}"}, "--keys is for --headless runs, not for the window"},
      {{"--headless", "--fullscreen"}, "--fullscreen is for the window, not for --headless runs"},
      {{"--terminal", "--mute", "--fullscreen"},
       "--fullscreen is for the window, not for --terminal"},
      {{"--headless", "--seconds", "soon"}, "bad value 'soon' for --seconds"},
      {{"--headless", "--start-time", "24:00:00"}, "bad value '24:00:00' for --start-time"},
      {{"--headless", "--start-time", "1:2"}, "bad value '1:2' for --start-time"},
      {{"--headless", "--keys", "4{Entr}"}, "--keys: unknown key name {Entr}"},
      {{"--headless", "--png", ""}, "bad value '' for --png"},
  };
  for (const auto& [arguments, message] : cases) {
    const Outcome o = run(never_started, arguments);
    EXPECT_EQ(o.status, 2) << message;
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("testprog: " + message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("; try 'testprog --help'\n"), std::string::npos) << o.err;
    // The one newline is the one that ends the hint, so neither a second complaint nor a usage
    // text can follow.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

// Every option of the table with a good value, and the hosts that take it as the refusal names
// them. The options that choose a host, and those every host takes, are never refused.
struct OptionHosts {
  std::vector<std::string> option;
  std::string hosts;
};

// The hosts text serves twice: word for word in the expected refusal, and as the place where a
// host's name is searched for. It must therefore spell the hosts exactly as the messages do.
const OptionHosts kOptionsByHost[] = {
    {{"--fullscreen"}, "the window"},
    {{"--window", "800x600"}, "the window"},
    {{"--scale", "nearest"}, "the window and --headless runs"},
    {{"--mute"}, "the window and --terminal"},
    {{"--volume", "50"}, "the window and --terminal"},
    {{"--verbose"}, "the window"},
    {{"--renderer", "gpu"}, "the window"},
    {{"--capture-dir", "."}, "the window"},
    {{"--png-size", "800x600"}, "the window and --headless runs"},
    {{"--video-format", "mkv"}, "the window"},
    {{"--keys", "a"}, "--headless runs"},
    {{"--seconds", "1"}, "--headless runs"},
    {{"--start-time", "01:02:03"}, "--headless runs"},
    {{"--png", "a.png"}, "--headless runs"},
    {{"--gif", "a.gif"}, "--headless runs"},
    {{"--wav", "a.wav"}, "--headless runs"},
    {{"--video", "a.mp4"}, "--headless runs"},
    {{"--video-size", "640x480"}, "the window and --headless runs"},
};
constexpr const char* kNeverRefused[] = {"--help", "--version", "--speaker", "--terminal",
                                         "--headless"};

TEST(CommandLine, EveryOptionOfTheTableIsRefusedByTheHostsItIsNotFor) {
  // The two lists together must match the option table name for name. Comparing sorted vectors
  // catches a missing option, one that no longer exists and one listed twice.
  std::vector<std::string> covered(std::begin(kNeverRefused), std::end(kNeverRefused));
  for (const OptionHosts& o : kOptionsByHost) {
    covered.push_back(o.option[0]);
  }
  std::vector<std::string> table;
  for (const OptionRow& row : kOptionRows) {
    table.emplace_back(row.name);
  }
  std::sort(covered.begin(), covered.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(covered, table) << "every option of the table needs its case here";

  // The arguments that choose each host, with its name in the messages; no flag at all means the
  // window.
  const std::pair<std::vector<std::string>, std::string> hosts[] = {
      {{}, "the window"}, {{"--terminal"}, "--terminal"}, {{"--headless"}, "--headless runs"}};
  for (const OptionHosts& o : kOptionsByHost) {
    for (const auto& [flag, host] : hosts) {
      // A host that takes the option has nothing to refuse. For --mute, "the window and
      // --terminal" leaves only the headless case.
      if (o.hosts.find(host) != std::string::npos) {
        continue;
      }
      // Compared whole this time, for example: testprog: --mute is for the window and --terminal,
      // not for --headless runs; try 'testprog --help'
      const std::string line = "testprog: " + o.option[0] + " is for " + o.hosts + ", not for " +
                               host + "; try 'testprog --help'\n";
      // The host's flag before the option and after it.
      std::vector<std::string> before = flag;
      before.insert(before.end(), o.option.begin(), o.option.end());
      // For the window the flag is empty, so both orders are the same command line.
      std::vector<std::string> after = o.option;
      after.insert(after.end(), flag.begin(), flag.end());
      for (const std::vector<std::string>& arguments : {before, after}) {
        const Outcome refused = run(never_started, arguments);
        EXPECT_EQ(refused.status, 2) << line;
        EXPECT_EQ(refused.err, line);
        EXPECT_EQ(refused.out, "");
      }
    }
  }
}

// Ends with the error code given by the clock's hour at start: the start time reaches the program.
void stop_with_the_hour() {
  // 05:30:00 is 19800 seconds, and 19800 / 3600 = 5.5 is cut to 5. In the first hour the result is
  // 0 and the program returns normally.
  const int hour = static_cast<int>(console::timer_seconds() / 3600);
  if (hour > 0) {
    console::error_stop(hour);
  }
}

// Stops with error 3 once Esc comes.
void wait_for_esc() {
  // The loop has no limit of its own: without an Esc only the run's time budget ends it. The wait
  // between two looks lets the program's time go on.
  while (console::read_key() != "\x1b") {
    console::wait_seconds(0.1);
  }
  console::error_stop(3);
}

TEST(CommandLine, AHeadlessRunEndsWithTheProgramsStatus) {
  EXPECT_EQ(run(stop_with_the_hour, {"--headless"}).status, 0);
  const Outcome stopped = run(stop_with_the_hour, {"--headless", "--start-time", "05:30:00"});
  EXPECT_EQ(stopped.status, 5);
  EXPECT_NE(stopped.err.find("Error 5"), std::string::npos) << stopped.err;
  // the time budget runs out before Esc comes: status 0; with Esc in time the program ends itself
  EXPECT_EQ(run(wait_for_esc, {"--headless", "--seconds", "1", "--keys", "{wait 2}{Esc}"}).status,
            0);
  // The Esc after 2 seconds falls within the budget of 3, so the status is the code given to
  // error_stop. Both values are joined with = here, where the run before gave them as separate
  // arguments.
  EXPECT_EQ(run(wait_for_esc, {"--headless", "--seconds=3", "--keys={wait 2}{Esc}"}).status, 3);
}

class CaptureRun : public ::testing::FolderTest {};

TEST_F(CaptureRun, TheBudgetIsTheRecordingsLength) {
  const std::string gif = (folder_ / "wait.gif").string();
  // No keys are given, so the budget alone ends the run.
  EXPECT_EQ(run(wait_for_esc, {"--headless", "--seconds", "2.5", "--gif", gif}).status, 0);
  const testing::GifMovie movie = testing::read_gif(gif);
  ASSERT_EQ(movie.error, "");
  // GIF delays count hundredths of a second: 2.5 seconds are 250.
  EXPECT_EQ(movie.total_delay_cs(), 250);
}

// A file that cannot be written is reported before the run, and status 1 says so.
TEST_F(CaptureRun, AnUnwritablePathIsReportedAndLeavesNoFile) {
  // A regular file used as a folder makes any path below it fail with "Not a directory", whatever
  // the user's rights.
  std::ofstream(folder_ / "plain") << "a file";
  const std::string below_a_file = (folder_ / "plain" / "run.gif").string();
  const std::string fine = (folder_ / "run.wav").string();
  // The good path comes first, so a file made for it before the bad one is found would show in the
  // count below.
  const Outcome o = run(never_started, {"--headless", "--wav", fine, "--gif", below_a_file});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("testprog: " + below_a_file + ": Not a directory"), std::string::npos)
      << o.err;
  // The one entry left is "plain" itself; run.wav must not remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);
}

// A program that asks first, as saverpick does: its answer option types the answer, and the
// recording starts with what the program does after reading it.
TEST_F(CaptureRun, AnAnsweredQuestionIsNotRecorded) {
  const auto ask = [] {
    console::print_text("Which one?");
    console::spend_reference_time(0.1);  // the question stands a while before the answer is read
    const float answer = console::input_number(" ");
    console::set_screen_mode(12);
    // The answer becomes the colour of the top left point, so the recording shows which answer was
    // read.
    console::plot_point(0, 0, static_cast<int>(answer));
    // Outlasts the budget of 1 second, so the recording ends with the point still on the screen.
    console::wait_seconds(2);
  };
  // With the bounds 1 and 4, the choice 2 is taken and 5 is refused.
  const AnswerOption option{"--choice", 1, 4};
  const std::string gif = (folder_ / "answered.gif").string();
  EXPECT_EQ(
      run(ask, {"--headless", "--choice", "2", "--seconds", "1", "--gif", gif}, option).status, 0);
  const testing::GifMovie movie = testing::read_gif(gif);
  ASSERT_EQ(movie.error, "");
  // A single frame means that neither the question nor the change of screen mode was recorded as a
  // picture of its own.
  ASSERT_EQ(movie.frames.size(), 1u);
  EXPECT_EQ(movie.width, 640);
  EXPECT_EQ(movie.height, 480);
  // Colour 2 is green, which proves that the answer typed was the 2 of --choice.
  EXPECT_EQ(movie.frames[0].screen[0], 0x00AA00u);
  // Without the option the question is the first picture.
  const std::string asked = (folder_ / "asked.gif").string();
  // The same answer now comes as typed keys, which leaves the question in the recording.
  EXPECT_EQ(run(ask, {"--headless", "--keys", "2{Enter}", "--seconds", "1", "--gif", asked}, option)
                .status,
            0);
  const testing::GifMovie question = testing::read_gif(asked);
  ASSERT_EQ(question.error, "");
  ASSERT_FALSE(question.frames.empty());
  // The text screen of the question is 720 pixels wide and mode 12 is 640, so the width tells
  // which of them came first.
  EXPECT_EQ(question.frames[0].width, 720) << question.frames.size();
  EXPECT_EQ(run(never_started, {"--choice", "5"}, option).status, 2);
}

}  // namespace
}  // namespace host
