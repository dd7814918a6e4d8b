// Screenshots: the picture at its native size, saved as an 8-bit RGB PNG under the first free
// name <program>-NNNN.png (NNNN from 0001) in a folder, or at a given path.
#pragma once

#include <filesystem>
#include <string_view>

#include "hosts/common/capture_file.h"
#include "hosts/common/png_image.h"
#include "pc/render.h"

namespace host {

using ScreenshotResult = CaptureResult;

// An existing screenshot is never overwritten, not even by another program saving at the same
// moment; a failed write leaves no file.
ScreenshotResult save_screenshot(const std::filesystem::path& folder, std::string_view program,
                                 const pc::Picture& picture);

// Writes the picture into a capture file (CaptureFile::at for a given path) and completes it.
CaptureResult save_png(CaptureFile file, const pc::Picture& picture,
                       PngCompression compression = PngCompression::normal);

}  // namespace host
