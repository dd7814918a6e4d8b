// The window's settings that last between runs, in a file a person can edit:
// $XDG_CONFIG_HOME/fendrak/settings (~/.config/fendrak/settings without it), lines of
// "key = value" with blank lines and # comments between them:
//
//   scale = integer      sharp, integer or nearest
//   volume = 60          0 to 100
//   speaker = raw        filtered or raw
//   window = 1280x960    the window's size at start, WIDTHxHEIGHT in pixels
//
// A line that is none of these gives one warning and is skipped. Options given on the command
// line take precedence over the file for their run; what the user changes in the window (the
// scaling with its host key, the window's size) is written back, atomically, keeping every other
// line of the file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/geometry.h"

namespace host {

struct LastingSettings {
  std::optional<ScaleMode> scale;
  std::optional<int> volume;
  std::optional<pc::SpeakerModel> speaker;
  std::optional<Size> window;
  friend bool operator==(const LastingSettings&, const LastingSettings&) = default;
};

// Where the settings are: from the environment given (XDG_CONFIG_HOME, else HOME); empty when it
// has neither.
std::filesystem::path settings_path(const std::function<const char*(const char*)>& get_env);

class SettingsFile {
 public:
  using Warn = std::function<void(const std::string&)>;

  // The settings in text, read from the file named path (which only names it in warnings).
  static SettingsFile parse(const std::filesystem::path& path, std::string_view text,
                            const Warn& warn);
  // The file at path; a file that is not there holds no settings.
  static SettingsFile read(const std::filesystem::path& path, const Warn& warn);

  const std::filesystem::path& path() const { return path_; }
  // The settings as read, or as changed since.
  LastingSettings values;

  // The file's text with values: each setting on the line that set it (its last one), or on a
  // new line at the end; every other line as it was.
  std::string text() const;
  // Writes the text to the file (creating its folder), replacing it only once it is complete;
  // the reason when it cannot.
  std::optional<std::string> write() const;

 private:
  std::filesystem::path path_;
  std::vector<std::string> lines_;  // as read, without their line ends
};

// Fills in the window's and the sound's settings where the command line gave none (given holds
// the options it gave: "--scale", "--volume", "--speaker", "--window").
void apply_settings(const LastingSettings& settings, const std::vector<std::string>& given,
                    WindowSettings& window, SoundSettings& sound);

}  // namespace host
