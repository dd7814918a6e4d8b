/*
 * Collects named lines of text during a test run and compares them with a golden file, or writes
 * that file anew when the environment asks for it. A picture takes part as a line holding its
 * digest; the picture itself is kept too, so that one that differs can be written out for viewing.
 * The golden file is not touched until differences() runs, so that call belongs after the last
 * addition.
 */
#include "testing/golden_pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace testing {

namespace {

std::filesystem::path source_path(const std::string& path) {
  return std::filesystem::path(FENDRAK_SOURCE_DIR) / path;
}

// The golden lines "NAME: TEXT" of a file, by name; lines starting with # are comments.
std::map<std::string, std::string> read_golden(const std::filesystem::path& file) {
  std::map<std::string, std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The split is at the first ": ", so a text may hold that pair again but a name may not:
    // "tones: a: b" gives the name "tones" and the text "a: b".
    const std::size_t colon = line.find(": ");
    if (line.empty() || line[0] == '#' || colon == std::string::npos) {
      continue;
    }
    lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

// The picture as a binary PPM in the temporary folder, for a person to look at.
std::string write_ppm(const std::string& name, const pc::Picture& picture) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / (name + ".ppm");
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
  for (const std::uint32_t pixel : picture.pixels) {
    // Each cast keeps the low 8 bits, so 0x12AB34 goes out as 0x12, 0xAB, 0x34, the order PPM
    // wants.
    const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                         static_cast<char>(pixel)};
    out.write(rgb, 3);
  }
  return out ? file.string() : std::string("(could not be written)");
}

}  // namespace

std::string picture_digest(const pc::Picture& picture) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint32_t pixel : picture.pixels) {
    // Bytes are taken by shifts, lowest first, so the digest does not depend on the byte order of
    // the machine.
    for (int shift = 0; shift < 32; shift += 8) {
      hash = (hash ^ ((pixel >> shift) & 0xFF)) * 1099511628211ull;
    }
  }
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  return std::to_string(picture.width) + "x" + std::to_string(picture.height) + " " + digest;
}

GoldenPictures::GoldenPictures(std::string path) : path_(std::move(path)) {}

void GoldenPictures::add_picture(const std::string& moment, const pc::Picture& picture) {
  lines_.emplace_back(moment, picture_digest(picture));
  pictures_.emplace_back(moment, picture);
}

void GoldenPictures::add_line(const std::string& name, const std::string& text) {
  lines_.emplace_back(name, text);
}

std::string GoldenPictures::differences() const {
  const std::filesystem::path file = source_path(path_);
  const char* update = std::getenv("FENDRAK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(file);
    out << "# Written by FENDRAK_UPDATE_GOLDEN=1 (testing/golden_pictures.h); review the diff.\n";
    for (const auto& [name, text] : lines_) {
      out << name << ": " << text << '\n';
    }
    return out ? "" : "could not write " + file.string();
  }
  // A file that cannot be opened gives an empty map, and then each line of the run is reported
  // with "(none)" as its golden text.
  const std::map<std::string, std::string> golden = read_golden(file);
  std::ostringstream report;
  // The first few differences say enough, and the pictures of only those are written.
  constexpr int kShown = 8;
  int differing = 0;
  for (const auto& [name, text] : lines_) {
    const auto found = golden.find(name);
    if (found != golden.end() && found->second == text) {
      continue;
    }
    // Counting goes on past the limit for the closing line: with 11 differing lines, 8 are shown
    // and 3 are reported as more.
    if (++differing > kShown) {
      continue;
    }
    report << name << ": golden " << (found == golden.end() ? "(none)" : found->second) << ", now "
           << text;
    for (const auto& [moment, picture] : pictures_) {
      if (moment == name) {
        const std::string base = std::filesystem::path(path_).stem().string() + "-" + name;
        report << " (the picture now: " << write_ppm(base, picture) << ")";
      }
    }
    report << '\n';
  }
  if (differing > kShown) {
    report << "and " << differing - kShown << " more lines differ\n";
  }
  // Finds golden lines that the run no longer gives, which the loop above never looks up. The map
  // holds a repeated name once, so the names of a run must be distinct for the sizes to agree.
  if (golden.size() != lines_.size()) {
    report << file.string() << " holds " << golden.size() << " lines, the run gave "
           << lines_.size() << '\n';
  }
  if (!report.str().empty()) {
    report << "if the change is meant: FENDRAK_UPDATE_GOLDEN=1 and run the test again, then "
              "review the diff of "
           << path_ << '\n';
  }
  return report.str();
}

}  // namespace testing
