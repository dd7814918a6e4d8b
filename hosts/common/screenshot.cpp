/*
 * Writes a picture as a PNG into a capture file and commits the file only after the whole write
 * succeeded; a failure comes back as text in the result.
 */
#include "hosts/common/screenshot.h"

#include <string>

#include "hosts/common/png_image.h"

namespace host {

CaptureResult save_png(CaptureFile file, const pc::Picture& picture, PngCompression compression) {
  if (!file.is_open()) {
    return {{}, file.error()};
  }
  const std::string error = write_png(file.stream(), picture, compression);
  if (!error.empty()) {
    file.abandon();
    // The path goes in front because write_png is given only a stream.
    return {{}, file.path().string() + ": " + error};
  }
  return file.commit();
}

ScreenshotResult save_screenshot(const std::filesystem::path& folder, std::string_view program,
                                 const pc::Picture& picture) {
  return save_png(CaptureFile::numbered(folder, program, "png"), picture);
}

}  // namespace host
