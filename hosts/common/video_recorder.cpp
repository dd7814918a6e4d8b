/*
 * Passes a recording's pictures and samples on to an encoder from a shared library, loaded when
 * the first recorder with an open file is made. With encoder_ set, later calls go to it; without
 * one, pictures and samples are dropped and finish returns load_error_. The format functions turn
 * names and file extensions into a VideoFormat and back.
 */
#include "hosts/common/video_recorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "hosts/common/video_encoder.h"

namespace host {
namespace {

using OpenEncoder = decltype(&fendrak_open_video_encoder);

// Where the module is: beside the executable's installed tree (<prefix>/lib/...), else (in builds
// that run from their tree) in the build tree it was built in.
std::vector<std::filesystem::path> module_places() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // Two steps up from the executable is the prefix: /opt/x/bin/prog gives /opt/x.
    places.push_back(exe.parent_path().parent_path() / FENDRAK_VIDEO_MODULE_INSTALLED);
  }
#ifdef FENDRAK_VIDEO_MODULE_BUILT
  places.emplace_back(FENDRAK_VIDEO_MODULE_BUILT);
#endif
  return places;
}

// The module's entry, loaded once for the process; null with the reason when it cannot be.
OpenEncoder load_module(std::string& why) {
  static std::string failure;
  // Runs once even when several threads ask together, and the outcome stays: a failed load is not
  // tried again in this process.
  static const OpenEncoder entry = [] {
    std::string tried;
    for (const std::filesystem::path& place : module_places()) {
      if (void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (void* symbol = ::dlsym(module, "fendrak_open_video_encoder")) {
          // The handle is dropped without dlclose: the function and the encoders it makes need the
          // module's code to stay mapped.
          return reinterpret_cast<OpenEncoder>(symbol);
        }
      }
      const char* said = ::dlerror();
      // Replaces the reason from the place before, so the message tells of the last one tried.
      tried = said != nullptr ? said : place.string() + ": cannot be loaded";
    }
    failure = "no video encoders (" + tried + ")";
    return static_cast<OpenEncoder>(nullptr);
  }();
  why = failure;
  return entry;
}

}  // namespace

std::optional<VideoFormat> parse_video_format(std::string_view name) {
  if (name == "mp4") {
    return VideoFormat::mp4;
  }
  if (name == "webm") {
    return VideoFormat::webm;
  }
  if (name == "mkv") {
    return VideoFormat::mkv;
  }
  return std::nullopt;
}

std::optional<VideoFormat> video_format_for(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension.empty()) {
    return std::nullopt;
  }
  // Drops the dot: "a.MP4" has become ".mp4" and gives "mp4". A lone dot leaves an empty name,
  // which matches no format.
  return parse_video_format(std::string_view(extension).substr(1));
}

std::string_view video_format_extension(VideoFormat format) {
  switch (format) {
    case VideoFormat::mp4:
      return "mp4";
    case VideoFormat::webm:
      return "webm";
    case VideoFormat::mkv:
      return "mkv";
  }
  return "mp4";
}

VideoRecorder::VideoRecorder(CaptureFile file, const VideoSettings& settings, int sample_rate)
    : path_(file.path()) {
  if (!file.is_open()) {
    load_error_ = file.error();
    return;
  }
  std::string why;
  const OpenEncoder open = load_module(why);
  if (open == nullptr) {
    load_error_ = path_.string() + ": " + why;
    return;  // the temporary file goes with its CaptureFile
  }
  // file is this constructor's own parameter, so the pointer to it must not be used once
  // construction is over.
  encoder_.reset(open(&file, &settings, sample_rate));
}

// Defined here because destroying encoder_ needs the complete VideoEncoder, which the header only
// declares.
VideoRecorder::~VideoRecorder() = default;

void VideoRecorder::add_picture(const pc::Picture& picture, std::int64_t cycles) {
  if (encoder_) {
    encoder_->add_picture(picture, cycles);
  }
}

void VideoRecorder::add_samples(const std::int16_t* samples, std::size_t count) {
  if (encoder_) {
    encoder_->add_samples(samples, count);
  }
}

CaptureResult VideoRecorder::finish(std::int64_t end_cycles) {
  if (!encoder_) {
    return {{}, load_error_};
  }
  return encoder_->finish(end_cycles);
}

const std::string& VideoRecorder::error() const {
  return encoder_ ? encoder_->error() : load_error_;
}

std::int64_t VideoRecorder::frames() const { return encoder_ ? encoder_->frames() : 0; }

}  // namespace host
