// The command line every program takes, parsed in one place for every host: the window's options,
// headless runs, --help and --version. Parsing only reads the arguments; checking that folders
// exist and running things is the caller's part.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/shown_picture.h"
#include "hosts/common/video_recorder.h"

namespace host {

// What the window's capture keys write.
struct CaptureSettings {
  // Where screenshots and recordings go; empty for the working directory at start.
  std::filesystem::path folder;
  ScreenshotSize screenshot_size;  // what Ctrl+F5 saves
  // What Ctrl+F7 records: a video of this format, or with video_gif an animated GIF.
  VideoFormat video_format = VideoFormat::mp4;
  bool video_gif = false;
  int video_width = kDefaultVideoWidth;
  int video_height = kDefaultVideoHeight;
};

// What a real-time host takes: the window all of it, the terminal its sound and answer.
struct RealTimeOptions {
  WindowSettings window;
  SoundSettings sound;
  CaptureSettings captures;
  // What the host types before the program starts (see AnswerOption), empty for nothing.
  std::string answer;
};

struct HeadlessOptions {
  std::string keys;    // the key script as given
  std::string answer;  // typed before the script's keys (see AnswerOption)
  double seconds = 10;
  int start_seconds = 0;  // the clock at start, in seconds since midnight
  std::filesystem::path png;
  std::filesystem::path gif;
  std::filesystem::path wav;
  ScreenshotSize png_size;      // of the --png picture: native or given
  std::filesystem::path video;  // its format by its extension
  int video_width = kDefaultVideoWidth;
  int video_height = kDefaultVideoHeight;
  ScaleMode scale = ScaleMode::sharp;                     // how the video's frames are scaled
  pc::SpeakerModel speaker = pc::SpeakerModel::filtered;  // the WAV's speaker, as in the window
};

struct CommandLine {
  enum class Action { window, terminal, headless, help, version, error };
  Action action = Action::window;
  RealTimeOptions real_time;  // for the window and the terminal
  HeadlessOptions headless;
  std::string error;               // for Action::error: what is wrong, in one line
  std::vector<std::string> given;  // the options given, by name ("--scale")
};

// An option of one program that answers the question it asks first, in every host: given N from
// low to high, the host types N and Enter before the program starts and shows nothing until the
// program has read them (saverpick's --saver N starts saver N at once).
struct AnswerOption {
  std::string_view name;  // empty: the program has no such option
  int low = 1;
  int high = 1;
};

// Reads the arguments after the program's name. --help and --version end the reading; the first
// problem found makes an error, and so does an option that the chosen host (the window,
// --terminal or --headless) does not take. The program's answer option, when it has one, is taken
// by every host.
CommandLine parse_command_line(int argc, const char* const* argv, const AnswerOption& answer = {});

// The text of --help: usage, the program's own keys (its summary and key lines as declared with
// the program), the options, the host keys and the exit statuses.
std::string help_text(std::string_view program, std::string_view program_help);

// The one line for a command-line error, with the hint to --help.
std::string usage_error(std::string_view program, std::string_view error);

// The exit status for a bad command line or key script.
inline constexpr int kUsageExitStatus = 2;

}  // namespace host
