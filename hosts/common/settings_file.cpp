/*
 * Keeps lasting settings in a text file of "key = value" lines that a person may also edit.
 * Parsing stores each line as it stands and fills the values from the good ones; writing lays the
 * current values over those stored lines, so comments, unknown keys and the order of lines survive
 * a round trip. What was read is then applied only where the command line did not already decide.
 */
#include "hosts/common/settings_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "hosts/common/capture_file.h"
#include "hosts/common/text_numbers.h"

namespace host {
namespace {

// A new key also needs its own branch in take and value_text, since both treat whatever key is
// left over as window.
constexpr std::string_view kKeys[] = {"scale", "volume", "speaker", "window"};
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;

// Carriage returns count as blanks, so lines ending in CR LF parse the same.
std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A line's key and value; nothing for blank lines and comments.
struct Entry {
  std::string_view key;
  std::string_view value;
};
std::optional<Entry> entry_of(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() == '#') {
    return std::nullopt;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    // A line without an equals sign becomes a key with an empty value, so it still reaches the key
    // check in parse instead of passing for a comment.
    return Entry{line, {}};
  }
  return Entry{trim(line.substr(0, equals)), trim(line.substr(equals + 1))};
}

// Takes one setting into values; what the value should have been when it is bad.
std::optional<std::string> take(const Entry& e, LastingSettings& values) {
  if (e.key == "scale") {
    values.scale = parse_scale_mode(e.value);
    return values.scale ? std::nullopt : std::optional<std::string>("sharp, integer or nearest");
  }
  if (e.key == "volume") {
    values.volume = parse_whole_number(e.value, 0, 100);
    return values.volume ? std::nullopt : std::optional<std::string>("a whole number, 0 to 100");
  }
  if (e.key == "speaker") {
    values.speaker = parse_speaker_model(e.value);
    return values.speaker ? std::nullopt : std::optional<std::string>("filtered or raw");
  }
  values.window = parse_size(e.value, kMinWindowSide, kMaxWindowSide);
  return values.window ? std::nullopt
                       : std::optional<std::string>("WIDTHxHEIGHT, each 64 to 16384");
}

// An empty result means the setting is unset, and text() then leaves its lines alone. Otherwise
// the form is the one take reads back, such as 640x480.
std::string value_text(std::string_view key, const LastingSettings& values) {
  if (key == "scale") {
    return values.scale ? std::string(scale_mode_name(*values.scale)) : "";
  }
  if (key == "volume") {
    return values.volume ? std::to_string(*values.volume) : "";
  }
  if (key == "speaker") {
    return values.speaker ? std::string(speaker_model_name(*values.speaker)) : "";
  }
  return values.window
             ? std::to_string(values.window->width) + "x" + std::to_string(values.window->height)
             : "";
}

}  // namespace

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME; with neither usable the
// path is empty.
std::filesystem::path settings_path(const std::function<const char*(const char*)>& get_env) {
  const char* config = get_env("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    return std::filesystem::path(config) / "fendrak" / "settings";
  }
  const char* home = get_env("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".config" / "fendrak" / "settings";
  }
  return {};
}

SettingsFile SettingsFile::parse(const std::filesystem::path& path, std::string_view text,
                                 const Warn& warn) {
  SettingsFile file;
  file.path_ = path;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a final newline find gives npos, which min cuts to the text's size; start then lands
    // past the end and the loop stops. A final newline adds no empty line.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    file.lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < file.lines_.size(); ++i) {
    const auto e = entry_of(file.lines_[i]);
    if (!e) {
      continue;
    }
    const std::string where = path.string() + ":" + std::to_string(i + 1) + ": ";
    if (std::find(std::begin(kKeys), std::end(kKeys), e->key) == std::end(kKeys)) {
      warn(where + "'" + std::string(e->key) + "' is no setting (scale, volume, speaker or " +
           "window = value); the line is skipped");
      continue;
    }
    // take clears the field when a value is bad, so it works on a copy: "volume = 50" followed by
    // "volume = 200" warns and keeps 50.
    LastingSettings taken = file.values;
    if (const auto wanted = take(*e, taken)) {
      warn(where + "bad value '" + std::string(e->value) + "' for " + std::string(e->key) + " (" +
           *wanted + "); the line is skipped");
      continue;
    }
    file.values = taken;
  }
  return file;
}

SettingsFile SettingsFile::read(const std::filesystem::path& path, const Warn& warn) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A file that cannot be opened counts as one without settings, with no warning; the path is
    // kept so that write can create it.
    SettingsFile empty;
    empty.path_ = path;
    return empty;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(path, text.str(), warn);
}

std::string SettingsFile::text() const {
  std::vector<std::string> lines = lines_;
  for (const std::string_view key : kKeys) {
    const std::string value = value_text(key, values);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (const auto e = entry_of(lines[i]); e && e->key == key) {
        // The last line of a key is the one replaced, because in parse a later good line overrides
        // an earlier one. Earlier duplicates stay as they are.
        last = i;
      }
    }
    if (value.empty()) {
      continue;
    }
    const std::string line = std::string(key) + " = " + value;
    if (last) {
      lines[*last] = line;
    } else {
      lines.push_back(line);
    }
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

std::optional<std::string> SettingsFile::write() const {
  std::error_code code;
  // With the error code no exception is thrown, and a folder that already exists is no error.
  std::filesystem::create_directories(path_.parent_path(), code);
  if (code) {
    return path_.parent_path().string() + ": " + code.message();
  }
  CaptureFile file = CaptureFile::at(path_);
  if (!file.is_open()) {
    return file.error();
  }
  const std::string content = text();
  if (std::fwrite(content.data(), 1, content.size(), file.stream()) != content.size()) {
    file.abandon();
    return path_.string() + ": cannot write";
  }
  // The commit can fail even after a full write, so its error is passed on too.
  const CaptureResult result = file.commit();
  if (!result.error.empty()) {
    return result.error;
  }
  return std::nullopt;
}

void apply_settings(const LastingSettings& settings, const std::vector<std::string>& given,
                    WindowSettings& window, SoundSettings& sound) {
  // An option named on the command line wins over the file; the names in given must match these
  // spellings exactly, dashes included.
  const auto free = [&given](std::string_view option) {
    return std::find(given.begin(), given.end(), option) == given.end();
  };
  if (settings.scale && free("--scale")) {
    window.scale = *settings.scale;
  }
  if (settings.volume && free("--volume")) {
    sound.volume = *settings.volume;
  }
  if (settings.speaker && free("--speaker")) {
    sound.speaker = *settings.speaker;
  }
  if (settings.window && free("--window")) {
    window.width = settings.window->width;
    window.height = settings.window->height;
  }
}

}  // namespace host
