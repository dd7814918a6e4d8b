// Pictures as files and the two derived forms the documentation and the desktop need: the 4:3
// view a monitor shows, and square icons cut out of it. All arithmetic is in integers, so the same
// input gives the same bytes on every machine.
#pragma once

#include <filesystem>
#include <string>

#include "hosts/common/png_image.h"
#include "pc/render.h"

namespace picture {

using ReadResult = host::PngFile;

// Reads any 8-bit or 16-bit PNG; alpha is dropped and grey is widened to RGB.
ReadResult read_png(const std::filesystem::path& path);

// Writes an 8-bit RGB PNG without time stamps or text, compressed as well as zlib can, so the
// pictures kept in the tree take little room. Returns the error, empty on success; a failed write
// leaves no file.
std::string write_png(const std::filesystem::path& path, const pc::Picture& picture);

// The picture as a 4:3 monitor shows it: at least 640 pixels wide (320x200 doubled), the height
// three quarters of the width (720x400 text becomes 720x540, 640x200 becomes 640x480).
pc::Picture monitor_view(const pc::Picture& native);

struct Square {
  int x = 0;
  int y = 0;
  int size = 0;
};

// The part of a picture inside the square; the square must lie within the picture.
pc::Picture cut(const pc::Picture& picture, const Square& square);

// The number of pixels in which two pictures of the same size differ; -1 when the sizes differ.
long long differing_pixels(const pc::Picture& a, const pc::Picture& b);

}  // namespace picture
