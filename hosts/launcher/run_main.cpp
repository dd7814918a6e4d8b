/*
 * Turns a command line into one run of a program and returns its exit status. Parsing yields a
 * single action; help, version, errors, headless and terminal runs return straight from the
 * switch. Only the window action goes on to fix the capture folder, merge saved settings under the
 * given options and open the window. Builds without FENDRAK_WINDOW end there with a message
 * instead.
 */
#include "hosts/launcher/run_main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/common/capture_file.h"
#include "hosts/common/command_line.h"
#include "hosts/common/settings_file.h"
#include "hosts/common/stop_signals.h"
#include "hosts/headless/headless_run.h"
#include "hosts/terminal/run_in_terminal.h"
#if FENDRAK_WINDOW
#include "hosts/sdl/audio.h"
#include "hosts/sdl/run_in_window.h"
#endif

namespace host {
namespace {

// Goes to stderr, whereas requested help goes to stdout, so piped output stays free of error text.
int usage(const ProgramInfo& program, const std::string& error) {
  std::fprintf(stderr, "%s\n", usage_error(program.name, error).c_str());
  return kUsageExitStatus;
}

// The capture folder as an absolute path, fixed at start (relative to the working directory the
// program was started in); empty with the reason in error when it is no folder.
std::filesystem::path capture_folder(const std::filesystem::path& given, std::string& error) {
  // The error_code overloads report failure here instead of throwing, so a vanished working
  // directory becomes a usage message.
  std::error_code code;
  const std::filesystem::path folder =
      std::filesystem::absolute(given.empty() ? std::filesystem::path(".") : given, code);
  if (code || !std::filesystem::is_directory(folder, code)) {
    error = given.empty() ? "the working directory is gone (give --capture-dir)"
                          : "--capture-dir '" + given.string() + "' is no folder";
    return {};
  }
  // Tidies dots in the text of the path only; symbolic links are not resolved.
  return folder.lexically_normal();
}

}  // namespace

int run_main(const ProgramInfo& program, int argc, char** argv) {
  // Both calls come before the switch so that they hold for whichever action follows.
  ignore_broken_pipes();
  ignore_file_size_signal();
  CommandLine command = parse_command_line(argc, argv, program.answer);
  switch (command.action) {
    case CommandLine::Action::help:
      std::fputs(help_text(program.name, program.help).c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::printf("%s %s\n", program.name, program.version);
      return 0;
    case CommandLine::Action::error:
      return usage(program, command.error);
    case CommandLine::Action::headless:
      return host::headless::run_headless(program.name, program.entry, command.headless);
    case CommandLine::Action::terminal: {
      host::term::AudioFactory open_audio;
#if FENDRAK_WINDOW
      // Captures command by reference, which is sound because command outlives the terminal run.
      // Without the window build the factory stays empty.
      open_audio = [&command] { return host::sdl::open_sdl_audio(command.real_time.sound); };
#endif
      return host::term::run_in_terminal(program.name, program.entry, open_audio,
                                         command.real_time.answer);
    }
    case CommandLine::Action::window:
      break;
  }
  std::string error;
  command.real_time.captures.folder = capture_folder(command.real_time.captures.folder, error);
  // Checked before the build is asked for a window, so a bad folder is a usage error in either
  // build.
  if (!error.empty()) {
    return usage(program, error);
  }
#if FENDRAK_WINDOW
  // The settings of earlier runs, where the command line says nothing else.
  const std::string name = program.name;
  SettingsFile settings = SettingsFile::read(
      settings_path([](const char* variable) { return std::getenv(variable); }),
      [&name](const std::string& warning) {
        std::fprintf(stderr, "%s: settings: %s\n", name.c_str(), warning.c_str());
      });
  // Must follow parsing, as command.given tells which options the user set and the saved values
  // must not replace.
  apply_settings(settings.values, command.given, command.real_time.window, command.real_time.sound);
  // An empty settings path is passed on as null, meaning that there is no settings file for this
  // run.
  return host::sdl::run_in_window(program.name, program.entry, command.real_time, program.icon_png,
                                  settings.path().empty() ? nullptr : &settings);
#else
  std::fprintf(stderr, "%s: this build has no window; run it with --headless\n", program.name);
  return 1;
#endif
}

}  // namespace host
