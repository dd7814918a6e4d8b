/*
 * Converts the scaling and speaker settings between their enum values and the names used for them,
 * and steps through the scaling modes.
 */
#include "hosts/common/display_settings.h"

namespace host {
namespace {

// In the order of ScaleMode, because an index is cast to a mode and back. A new mode needs its
// name here and a new count in both places that use 3.
constexpr std::string_view kScaleNames[] = {"sharp", "integer", "nearest"};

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
  // The remainder wraps the last mode to the first: nearest is 2, and (2 + 1) % 3 = 0 is sharp.
  return static_cast<ScaleMode>((static_cast<int>(mode) + 1) % 3);
}

std::optional<pc::SpeakerModel> parse_speaker_model(std::string_view name) {
  if (name == "filtered") {
    return pc::SpeakerModel::filtered;
  }
  if (name == "raw") {
    return pc::SpeakerModel::raw;
  }
  return std::nullopt;
}

std::string_view speaker_model_name(pc::SpeakerModel model) {
  return model == pc::SpeakerModel::raw ? "raw" : "filtered";
}

}  // namespace host
