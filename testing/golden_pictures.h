// Pictures of headless runs pinned by golden files in the source tree. A test adds the pictures it
// renders at chosen moments (and any other line of the run worth pinning, such as its tones); the
// golden file holds one line per moment, the picture's size and a 64-bit FNV-1a digest of its
// pixels. A picture that changes fails the test with the moments that differ, and the picture as
// it is now is written beside the system's temporary files as a PPM file, to be looked at.
//
// After a change that is meant to alter the pictures, write the golden files anew and review them
// (the pictures named in the failure show what changed):
//   FENDRAK_UPDATE_GOLDEN=1 build/release/<folder>/<folder>_tests --gtest_filter='*Golden*'
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pc/render.h"

namespace testing {

// "WIDTHxHEIGHT DIGEST": the picture's size and the FNV-1a digest of its 0xRRGGBB pixels.
std::string picture_digest(const pc::Picture& picture);

class GoldenPictures {
 public:
  // path: the golden file, relative to the source tree ("saverpick/tests/golden/comets.txt").
  explicit GoldenPictures(std::string path);

  void add_picture(const std::string& moment, const pc::Picture& picture);
  void add_line(const std::string& name, const std::string& text);
  std::size_t size() const { return lines_.size(); }

  // Empty when every line is the golden file's, else what differs. With FENDRAK_UPDATE_GOLDEN=1
  // in the environment the file is written anew and the result is empty.
  std::string differences() const;

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> lines_;     // name, text
  std::vector<std::pair<std::string, pc::Picture>> pictures_;  // kept to be written on a difference
};

}  // namespace testing
