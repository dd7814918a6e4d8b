// Screenshots: the picture at its native size, saved as a PNG under the first free name
// <program>-NNNN.png (NNNN from 0001) in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pc/render.h"

namespace console {

struct ScreenshotResult {
  std::filesystem::path path;  // the file written, empty on failure
  std::string error;           // what went wrong, empty on success
};

// The file name of screenshot number n (1-9999).
std::string screenshot_name(std::string_view program, int n);

// Writes the picture as an 8-bit RGB PNG under the first free name in the folder. The file is
// created exclusively, so an existing screenshot is never overwritten, not even by another
// program saving at the same moment.
ScreenshotResult save_screenshot(const std::filesystem::path& folder, std::string_view program,
                                 const Picture& picture);

}  // namespace console
