#include "hosts/headless/headless_run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "hosts/common/clock.h"
#include "hosts/common/gif_recorder.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/wav_recorder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/key_script.h"
#include "hosts/headless/picture_sampler.h"
#include "hosts/headless/played_sound.h"

namespace console {
namespace {

void report(std::string_view program_name, const std::string& error) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()), program_name.data(),
               error.c_str());
}

}  // namespace

int run_headless(std::string_view program_name, const Program& program,
                 const HeadlessOptions& options) {
  const KeyScript script = parse_key_script(options.keys);
  if (!script.error.empty()) {
    std::fprintf(stderr, "%s\n", usage_error(program_name, "--keys: " + script.error).c_str());
    return kUsageExitStatus;
  }
  HeadlessHost host;
  host.start_seconds = options.start_seconds;
  host.time_budget_cycles = seconds_to_cycles(options.seconds);
  for (const ScriptedKey& key : script.keys) {
    host.press(key.key, key.at_cycles);
  }

  // Every file is opened before the run, so that a path that cannot be written is reported at
  // once instead of after the whole run.
  bool failed = false;
  const auto open = [&](const std::filesystem::path& path) {
    CaptureFile file = path.empty() ? CaptureFile{} : CaptureFile::at(path);
    if (!path.empty() && !file.is_open()) {
      report(program_name, file.error());
      failed = true;
    }
    return file;
  };
  CaptureFile png = open(options.png);
  CaptureFile gif_file = open(options.gif);
  CaptureFile wav_file = open(options.wav);
  if (failed) {
    return 1;
  }

  std::optional<GifRecorder> gif;
  std::optional<PictureSampler> sampler;
  if (gif_file.is_open()) {
    gif.emplace(std::move(gif_file), 0);
    sampler.emplace(host,
                    [&gif](const Picture& picture, const Display& display, std::int64_t cycles) {
                      gif->add(picture, palette_of(display), cycles);
                    });
  }
  const RunResult result = host.run(program);
  const std::int64_t end = host.now();
  // The program's own message of an error stop; the console leaves where it goes to the host.
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }

  const auto check = [&](const CaptureResult& written) {
    if (!written.error.empty()) {
      report(program_name, written.error);
      failed = true;
    }
  };
  if (gif) {
    sampler->finish(host.display(), end);
    check(gif->finish(end));
  }
  if (png.is_open()) {
    check(save_png(std::move(png), render(host.display(), refreshes_from_cycles(end))));
  }
  if (wav_file.is_open()) {
    WavRecorder wav(std::move(wav_file), kRecordingSampleRate);
    const std::vector<std::int16_t> samples =
        synthesise(host.played_tones(), end, kRecordingSampleRate, options.speaker);
    wav.add(samples.data(), samples.size());
    check(wav.finish());
  }
  const int status = result.ended ? result.exit_code : 0;
  return status == 0 && failed ? 1 : status;
}

}  // namespace console
