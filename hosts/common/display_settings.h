// How a real-time host presents the PC's display and speaker: the window's picture (its scaling,
// size, full screen, renderer) and the speaker's sound, which the terminal plays too. The command
// line (command_line.h) and the settings file fill these in; everything has a default that needs
// no setting at all.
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

// How the window shows the picture.
struct WindowSettings {
  ScaleMode scale = ScaleMode::sharp;
  // The first window's size in pixels; 0 for the size chosen from the screen.
  int width = 0;
  int height = 0;
  bool full_screen = false;
  RendererChoiceMode renderer = RendererChoiceMode::automatic;
  // One line on standard error for each choice the window makes, its audio's included.
  bool verbose = false;
};

// How a real-time host (the window or the terminal) plays the speaker.
struct SoundSettings {
  pc::SpeakerModel speaker = pc::SpeakerModel::filtered;
  int volume = 100;  // 0-100, a share of the speaker's full level
  bool muted = false;
};

}  // namespace host
