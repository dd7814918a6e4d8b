// The window's lasting settings: read from the file, a bad line warned about and skipped, the
// command line taking precedence, and the file written back with the person's lines kept.
#include "hosts/common/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "hosts/common/tests/test_folder.h"

namespace host {
namespace {

// What a parse gave together with every warning it raised on the way, in order.
struct Read {
  LastingSettings values;
  std::vector<std::string> warnings;
};

Read read_text(std::string_view text) {
  Read r;
  // The text is handed in directly; the path serves here as the name that the warnings begin with.
  r.values = SettingsFile::parse("/cfg/fendrak/settings", text, [&r](const std::string& warning) {
               r.warnings.push_back(warning);
             }).values;
  return r;
}

TEST(SettingsFile, ReadsEachSettingWithBlanksAndCommentsAround) {
  // Covers a comment, an empty line, blanks before the name, no blanks around the equals sign, and
  // a carriage return at the line's end.
  const Read r = read_text(
      "# what the window starts with\n"
      "\n"
      "scale = integer\n"
      "  volume=40  \r\n"
      "speaker =raw\n"
      "window = 1280x960\n");
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.values,
            (LastingSettings{ScaleMode::integer, 40, pc::SpeakerModel::raw, Size{1280, 960}}));
  // An empty text is valid and equals a default-constructed LastingSettings.
  EXPECT_EQ(read_text("").values, LastingSettings{});
  EXPECT_EQ(read_text("volume = 10\nvolume = 20").values.volume, 20);  // the last one counts
}

TEST(SettingsFile, ABadLineGivesOneWarningAndTheOthersStillCount) {
  // Each warning is a part of the message to look for. The first two also pin the path and line
  // number, the third the list of accepted values.
  const struct {
    std::string_view line;
    std::string_view warning;
  } cases[] = {
      {"colour = blue", "/cfg/fendrak/settings:2: 'colour' is no setting"},
      {"scale", "/cfg/fendrak/settings:2: bad value '' for scale"},
      {"scale = huge", "bad value 'huge' for scale (sharp, integer or nearest)"},
      {"volume = 101", "bad value '101' for volume"},
      {"volume = 5%", "bad value '5%' for volume"},
      {"speaker = loud", "bad value 'loud' for speaker"},
      {"window = 1280", "bad value '1280' for window"},
      {"window = 32x32", "bad value '32x32' for window"},
      {"window = 800x600x2", "bad value '800x600x2' for window"},
  };
  for (const auto& c : cases) {
    const Read r = read_text("volume = 30\n" + std::string(c.line) + "\nscale = nearest\n");
    // Stops here on a wrong count, since warnings[0] is read next.
    ASSERT_EQ(r.warnings.size(), 1u) << c.line;
    EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[0].find("skipped"), std::string::npos) << r.warnings[0];
    EXPECT_EQ(r.values.volume, 30) << c.line;  // a bad value does not undo a good one
    EXPECT_EQ(r.values.scale, ScaleMode::nearest) << c.line;
  }
}

TEST(SettingsFile, CommandLineOptionsTakePrecedence) {
  // The file sets all four values, so what is left of the window and sound settings afterwards
  // shows which side won.
  const LastingSettings file{ScaleMode::nearest, 40, pc::SpeakerModel::raw, Size{800, 600}};
  WindowSettings window;
  SoundSettings sound;
  sound.volume = 70;
  window.width = 1024;
  window.height = 768;
  // The list holds the options given on the command line. Volume and window are in it, so 70 and
  // 1024x768 stay; scale and speaker are not, so the file's values are taken. LastingSettings has
  // no value for --mute.
  apply_settings(file, {"--volume", "--window", "--mute"}, window, sound);
  EXPECT_EQ(window.scale, ScaleMode::nearest);
  EXPECT_EQ(sound.speaker, pc::SpeakerModel::raw);
  EXPECT_EQ(sound.volume, 70);
  EXPECT_EQ(window.width, 1024);
  EXPECT_EQ(window.height, 768);
  WindowSettings untouched;
  SoundSettings untouched_sound;
  // With nothing set in the file and no options given, the defaults must survive: an unset value
  // is not written over them.
  apply_settings(LastingSettings{}, {}, untouched, untouched_sound);
  EXPECT_EQ(untouched.scale, ScaleMode::sharp);
  EXPECT_EQ(untouched.width, 0);
  EXPECT_EQ(untouched_sound.volume, 100);
}

TEST(SettingsFile, WritingKeepsThePersonsLinesAndPutsEachValueWhereItWas) {
  SettingsFile file = SettingsFile::parse("/cfg/s",
                                          "# my settings\n"
                                          "window = 800x600\n"
                                          "colour = blue\n"
                                          "scale = sharp\n",
                                          [](const std::string&) {});
  // Scale has a line already, which is rewritten in its place; volume has none, so its line is
  // added at the end. The unknown colour line is kept although parsing skips it, and speaker,
  // never set, gets no line.
  file.values.scale = ScaleMode::integer;
  file.values.volume = 55;
  EXPECT_EQ(file.text(),
            "# my settings\n"
            "window = 800x600\n"
            "colour = blue\n"
            "scale = integer\n"
            "volume = 55\n");
}

TEST(SettingsFile, PathFollowsTheEnvironment) {
  // Stands in for getenv: a null pointer for a variable that is not set. The pointers lead into
  // env, which outlives the settings_path call.
  const auto path = [](std::map<std::string, std::string> env) {
    return settings_path([&env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  };
  EXPECT_EQ(path({{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}}), "/x/cfg/fendrak/settings");
  // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
  EXPECT_EQ(path({{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}}),
            "/home/u/.config/fendrak/settings");
  EXPECT_EQ(path({{"HOME", "/home/u"}}), "/home/u/.config/fendrak/settings");
  // With neither variable set there is no place for the file, and the path is empty.
  EXPECT_EQ(path({}), "");
}

using SettingsFileOnDisk = testing::TestFolder;

TEST_F(SettingsFileOnDisk, IsWrittenIntoANewFolderAndReadBack) {
  const std::filesystem::path path = folder_ / "config" / "fendrak" / "settings";
  // Neither the file nor its two parent folders exist yet. That is no cause for a warning, so the
  // callback fails the test if it is called.
  SettingsFile file = SettingsFile::read(path, [](const std::string&) { FAIL(); });
  EXPECT_EQ(file.values, LastingSettings{});
  file.values.window = Size{1366, 768};
  file.values.speaker = pc::SpeakerModel::filtered;
  // No value means success; write() has to make both missing folders first.
  ASSERT_EQ(file.write(), std::nullopt);
  // Compares the whole of the values, so volume and scale, left unset, must come back unset too.
  EXPECT_EQ(SettingsFile::read(path, [](const std::string&) { FAIL(); }).values, file.values);
  // Written whole under a temporary name and renamed: nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST_F(SettingsFileOnDisk, AFolderThatCannotBeMadeIsReported) {
  // A plain file stands where a folder is needed, so creating the folders below it fails whatever
  // the user's rights, root's included.
  std::ofstream(folder_ / "config") << "a file, not a folder";
  SettingsFile file =
      SettingsFile::read(folder_ / "config" / "fendrak" / "settings", [](const std::string&) {});
  // Warnings from the read are ignored above; this test is about the error that write() returns.
  file.values.volume = 10;
  const auto error = file.write();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("config"), std::string::npos) << *error;
}

}  // namespace
}  // namespace host
