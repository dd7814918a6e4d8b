// Runs one of the programs on the headless host, as the programs' own headless runs do, and
// writes the last picture as a PNG at its native size. The build and tools/pictures.sh make the
// icons and the README's pictures with it:
//
//   fendrak_headless <program> --headless [--keys SCRIPT] [--seconds N] [--start-time HH:MM:SS]
//                    [--png FILE]
//
// Virtual time advances only while the program waits, so the same arguments give the same
// picture on every run. Exit status: the program's own (0, or the code of an error stop), 0 when
// the time ran out, 2 for a bad command line or key script, 1 when the file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/common/clock.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "tools/picture/image.h"
#include "tools/picture/key_script.h"
#include "tools/picture/program_table.h"

namespace {

using namespace console;

constexpr int kUsageStatus = 2;

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "fendrak_headless: %s\n"
               "usage: fendrak_headless <program> --headless [--keys SCRIPT] [--seconds N]\n"
               "       [--start-time HH:MM:SS] [--png FILE]\n",
               problem.c_str());
  return kUsageStatus;
}

// Seconds since midnight of "HH:MM:SS", or -1.
int clock_seconds(std::string_view text) {
  int h = 0;
  int m = 0;
  int s = 0;
  char end = 0;
  if (text.size() != 8 ||
      std::sscanf(std::string(text).c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &end) != 3 || h > 23 ||
      m > 59 || s > 59 || h < 0 || m < 0 || s < 0) {
    return -1;
  }
  return (h * 60 + m) * 60 + s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[2]) != "--headless") {
    return usage("the first arguments are a program's name and --headless");
  }
  const std::string_view name = argv[1];
  const ProgramEntry* entry = nullptr;
  for (const ProgramEntry& candidate : kProgramTable) {
    if (candidate.name == name) {
      entry = &candidate;
    }
  }
  if (entry == nullptr) {
    return usage("no program named '" + std::string(name) + "'");
  }
  std::string keys;
  double seconds = 10;
  int start = 0;
  std::string png;
  for (int i = 3; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) {
      return usage(std::string(option) + " needs a value");
    }
    const std::string value = argv[i + 1];
    if (option == "--keys") {
      keys = value;
    } else if (option == "--seconds") {
      char* end = nullptr;
      seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(seconds >= 0)) {
        return usage("--seconds: not a number of seconds: " + value);
      }
    } else if (option == "--start-time") {
      start = clock_seconds(value);
      if (start < 0) {
        return usage("--start-time: not a time of day HH:MM:SS: " + value);
      }
    } else if (option == "--png") {
      png = value;
    } else {
      return usage("unknown option " + std::string(option));
    }
  }
  const KeyScript script = parse_key_script(keys);
  if (!script.error.empty()) {
    return usage("--keys: " + script.error);
  }

  HeadlessHost host;
  host.start_seconds = start;
  host.time_budget_cycles = seconds_to_cycles(seconds);
  for (const ScriptedKey& key : script.keys) {
    host.press(key.key, key.at_cycles);
  }
  const RunResult result = host.run(entry->run);
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }
  int status = result.ended ? result.exit_code : 0;
  if (!png.empty()) {
    const std::uint64_t refreshes = refreshes_from_nanos(nanos_from_cycles(host.now()));
    const std::string error = write_png(png, render(host.display(), refreshes));
    if (!error.empty()) {
      std::fprintf(stderr, "fendrak_headless: %s\n", error.c_str());
      status = status == 0 ? 1 : status;
    }
  }
  return status;
}
