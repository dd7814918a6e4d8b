#include "hosts/headless/headless_run.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "hosts/common/clock.h"
#include "hosts/common/gif_recorder.h"
#include "hosts/common/screenshot.h"
#include "hosts/common/shown_picture.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/video_recorder.h"
#include "hosts/common/wav_recorder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/key_script.h"
#include "hosts/headless/picture_sampler.h"
#include "hosts/headless/played_sound.h"

namespace host::headless {
namespace {

void report(std::string_view program_name, const std::string& error) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()), program_name.data(),
               error.c_str());
}

// What is wrong with the capture options before anything runs, or empty: two captures on one
// file would write into each other, and a WAV cannot hold more than its 32-bit sizes count.
std::string capture_problem(const host::HeadlessOptions& options) {
  const std::pair<const char*, const std::filesystem::path*> outputs[] = {
      {"--png", &options.png},
      {"--gif", &options.gif},
      {"--wav", &options.wav},
      {"--video", &options.video}};
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      const auto& [first, first_path] = outputs[i];
      const auto& [second, second_path] = outputs[j];
      if (!first_path->empty() && !second_path->empty() &&
          host::CaptureFile::same_target(*first_path, *second_path)) {
        return std::string(first) + " and " + second + " name the same file";
      }
    }
  }
  const std::int64_t samples =
      pc::seconds_to_cycles(options.seconds) * kRecordingSampleRate / pc::kPitHz;
  if (!options.wav.empty() && samples * 2 > host::kMaxWavDataBytes) {
    const std::int64_t longest = host::kMaxWavDataBytes / 2 / kRecordingSampleRate;
    return "--wav records at most " + std::to_string(longest) +
           " seconds (what a WAV file holds); give --seconds " + std::to_string(longest) +
           " or less";
  }
  return {};
}

}  // namespace

int run_headless(std::string_view program_name, const console::Program& program,
                 const host::HeadlessOptions& options) {
  const KeyScript script = parse_key_script(options.keys);
  if (!script.error.empty()) {
    std::fprintf(stderr, "%s\n",
                 host::usage_error(program_name, "--keys: " + script.error).c_str());
    return host::kUsageExitStatus;
  }
  if (const std::string problem = capture_problem(options); !problem.empty()) {
    std::fprintf(stderr, "%s\n", host::usage_error(program_name, problem).c_str());
    return host::kUsageExitStatus;
  }
  // A stop signal ends the run as the time budget does: every capture holds the run up to then,
  // and one that comes while the files are finished lets them be finished.
  std::atomic<bool> stop_requested{false};
  host::StopSignals signals([&](int) { stop_requested = true; });
  HeadlessHost host;
  host.stop_request = &stop_requested;
  host.start_seconds = options.start_seconds;
  host.time_budget_cycles = pc::seconds_to_cycles(options.seconds);
  // The answer goes first; the pictures start once the program has read it.
  host.type(options.answer, 0);
  const std::size_t answer_strokes = options.answer.size();
  for (const ScriptedKey& key : script.keys) {
    host.press(key.key, key.at_cycles);
  }

  // Every file is opened before the run, so that a path that cannot be written is reported at
  // once instead of after the whole run.
  bool failed = false;
  const auto open = [&](const std::filesystem::path& path) {
    host::CaptureFile file = path.empty() ? host::CaptureFile{} : host::CaptureFile::at(path);
    if (!path.empty() && !file.is_open()) {
      report(program_name, file.error());
      failed = true;
    }
    return file;
  };
  host::CaptureFile png = open(options.png);
  host::CaptureFile gif_file = open(options.gif);
  host::CaptureFile wav_file = open(options.wav);
  host::CaptureFile video_file = open(options.video);
  if (failed) {
    return 1;
  }

  // A recording that fails mid-run is reported the moment it fails, once.
  std::set<std::string> reported;
  const auto check = [&](const std::string& error) {
    if (!error.empty()) {
      failed = true;
      if (reported.insert(error).second) {
        report(program_name, error);
      }
    }
  };
  std::optional<host::GifRecorder> gif;
  std::optional<PictureSampler> sampler;
  if (gif_file.is_open()) {
    gif.emplace(std::move(gif_file), 0);
    sampler.emplace(host,
                    [&](const pc::Picture& picture, const pc::Display& display, std::int64_t at) {
                      if (!gif->failed() && host.strokes_read() >= answer_strokes) {
                        gif->add(picture, host::palette_of(display), at);
                        check(gif->error());
                      }
                    });
  }
  std::optional<host::VideoRecorder> video;
  std::optional<PictureSampler> video_sampler;
  if (video_file.is_open()) {
    host::VideoSettings settings;
    settings.format = host::video_format_for(options.video).value_or(host::VideoFormat::mp4);
    settings.width = options.video_width;
    settings.height = options.video_height;
    settings.scale = options.scale;
    video.emplace(std::move(video_file), settings);
    check(video->error());
    video_sampler.emplace(
        host,
        [&](const pc::Picture& picture, const pc::Display&, std::int64_t at) {
          if (!video->failed() && host.strokes_read() >= answer_strokes) {
            video->add_picture(picture, at);
            check(video->error());
          }
        },
        PictureSampler::refresh_of);
  }
  // The sound is written as the run goes, into the WAV and the video alike; without either the
  // tones are not even kept.
  host.on_tone = [](const pc::PlayedTone&) {};
  std::optional<host::WavRecorder> wav;
  if (wav_file.is_open()) {
    wav.emplace(std::move(wav_file), kRecordingSampleRate);
  }
  std::optional<SoundStream> sound;
  if (wav || video) {
    sound.emplace(kRecordingSampleRate, options.speaker,
                  [&](const std::int16_t* samples, std::size_t count) {
                    if (wav) {
                      wav->add(samples, count);
                      check(wav->error());
                    }
                    if (video && !video->failed()) {
                      video->add_samples(samples, count);
                      check(video->error());
                    }
                  });
    host.on_tone = [&](const pc::PlayedTone& tone) {
      if ((wav && !wav->failed()) || (video && !video->failed())) {
        sound->add(tone);
      }
    };
  }
  const console::RunResult result = host.run(program);
  const std::int64_t end = host.now();
  // The program's own message of an error stop; the console leaves where it goes to the host.
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }

  if (gif) {
    if (!gif->failed()) {
      sampler->finish(host.display(), end);
    }
    check(gif->finish(end).error);
  }
  if (png.is_open()) {
    pc::Picture last = render(host.display(), host::refreshes_from_cycles(end));
    const host::Size size = host::screenshot_size(options.png_size, last, {});
    if (size.width != last.width || size.height != last.height) {
      last = host::scaled_picture(last, size);
    }
    check(host::save_png(std::move(png), last).error);
  }
  if (sound && ((wav && !wav->failed()) || (video && !video->failed()))) {
    sound->finish(end);
  }
  if (wav) {
    check(wav->finish().error);
  }
  if (video) {
    if (!video->failed()) {
      video_sampler->finish(host.display(), end);
    }
    check(video->finish(end).error);
  }
  if (signals.received() != 0) {
    return host::signal_exit_status(signals.received());
  }
  const int status = result.ended ? result.exit_code : 0;
  return status == 0 && failed ? 1 : status;
}

}  // namespace host::headless
