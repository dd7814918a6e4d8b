// How a real-time host presents the PC's display and speaker: the scaling of the picture, the
// window's size, the speaker's sound and volume, and whether the host says what it chose. The
// command line (command_line.h) fills these in; everything has a default that needs no setting at
// all.
#pragma once

#include <optional>
#include <string_view>

#include "pc/tone_synth.h"

namespace host {

// How the picture is scaled to the screen (the 4:3 shape holds in every mode):
// sharp     every picture pixel covers the same area; only screen pixels on the boundary of two
//           picture pixels blend them, and below the native size the picture is filtered by area
// integer   the largest whole-number factors that keep close to 4:3, with black borders; where
//           none come close, whole-number rows with the width made 4:3 as in sharp
// nearest   each screen pixel shows the picture pixel under its centre
enum class ScaleMode { sharp, integer, nearest };

std::optional<ScaleMode> parse_scale_mode(std::string_view name);
std::string_view scale_mode_name(ScaleMode mode);
// The mode after this one when the host key cycles through them.
ScaleMode next_scale_mode(ScaleMode mode);

std::optional<pc::SpeakerModel> parse_speaker_model(std::string_view name);
std::string_view speaker_model_name(pc::SpeakerModel model);

// What the window uses to draw: the GPU when it has one that is not a software rasteriser
// (automatic), the window's framebuffer always (software), or a renderer whatever it turns out
// to be (gpu, for trying the GPU path on any machine).
enum class RendererChoiceMode { automatic, software, gpu };

struct DisplaySettings {
  ScaleMode scale = ScaleMode::sharp;
  // The first window's size in pixels; 0 for the size chosen from the screen.
  int window_width = 0;
  int window_height = 0;
  bool full_screen = false;
  pc::SpeakerModel speaker = pc::SpeakerModel::filtered;
  int volume = 100;      // 0-100, a share of the speaker's full level
  bool verbose = false;  // one line on standard error for each choice the host makes
  RendererChoiceMode renderer = RendererChoiceMode::automatic;
};

}  // namespace host
