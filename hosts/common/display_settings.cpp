#include "hosts/common/display_settings.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace console {
namespace {

constexpr std::string_view kScaleNames[] = {"sharp", "integer", "nearest"};

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<ScaleMode> parse_scale_mode(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (name == kScaleNames[i]) {
      return static_cast<ScaleMode>(i);
    }
  }
  return std::nullopt;
}

std::string_view scale_mode_name(ScaleMode mode) { return kScaleNames[static_cast<int>(mode)]; }

ScaleMode next_scale_mode(ScaleMode mode) {
  return static_cast<ScaleMode>((static_cast<int>(mode) + 1) % 3);
}

std::optional<SpeakerModel> parse_speaker_model(std::string_view name) {
  if (name == "filtered") {
    return SpeakerModel::filtered;
  }
  if (name == "raw") {
    return SpeakerModel::raw;
  }
  return std::nullopt;
}

std::string_view speaker_model_name(SpeakerModel model) {
  return model == SpeakerModel::raw ? "raw" : "filtered";
}

DisplaySettings display_settings_from_environment() {
  DisplaySettings settings;
  if (const auto mode = parse_scale_mode(environment("FENDRAK_SCALE"))) {
    settings.scale = *mode;
  }
  const std::string_view window = environment("FENDRAK_WINDOW");
  if (const std::size_t x = window.find('x'); x != std::string_view::npos) {
    const auto width = parse_int(window.substr(0, x));
    const auto height = parse_int(window.substr(x + 1));
    if (width && height && *width > 0 && *height > 0) {
      settings.window_width = *width;
      settings.window_height = *height;
    }
  }
  settings.full_screen = environment("FENDRAK_FULL_SCREEN") == "1";
  if (const auto model = parse_speaker_model(environment("FENDRAK_SPEAKER"))) {
    settings.speaker = *model;
  }
  if (const auto volume = parse_int(environment("FENDRAK_VOLUME"));
      volume && *volume >= 0 && *volume <= 100) {
    settings.volume = *volume;
  }
  settings.verbose = environment("FENDRAK_VERBOSE") == "1";
  const std::string_view renderer = environment("FENDRAK_RENDERER");
  if (renderer == "software") {
    settings.renderer = RendererChoiceMode::software;
  } else if (renderer == "gpu") {
    settings.renderer = RendererChoiceMode::gpu;
  }
  return settings;
}

}  // namespace console
