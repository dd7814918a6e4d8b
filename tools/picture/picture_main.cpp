// Makes the documentation's pictures and the programs' icons from native pictures (PNG files of a
// program's headless run), and compares pictures pixel by pixel:
//
//   fendrak_picture view NATIVE.png OUT.png              the 4:3 monitor view
//   fendrak_picture icon NATIVE.png X Y SIZE N=OUT.png...
//       the square of the monitor view at (X, Y) with sides of SIZE pixels, scaled to N x N
//   fendrak_picture same A.png B.png                     exit 0 when the pixels are equal
//
// Exit status 0 on success, 1 when a file cannot be read or written (or, for same, the pictures
// differ), 2 for a bad command line.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/picture/image.h"

namespace {

using namespace console;

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "fendrak_picture: %s\n"
               "usage: fendrak_picture view NATIVE.png OUT.png\n"
               "       fendrak_picture icon NATIVE.png X Y SIZE N=OUT.png...\n"
               "       fendrak_picture same A.png B.png\n",
               problem.c_str());
  return 2;
}

bool number(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [rest, problem] = std::from_chars(text.data(), end, value);
  return problem == std::errc{} && rest == end && !text.empty();
}

bool read(const char* path, Picture& picture) {
  ReadResult result = read_png(path);
  if (!result.error.empty()) {
    std::fprintf(stderr, "fendrak_picture: %s\n", result.error.c_str());
    return false;
  }
  picture = std::move(result.picture);
  return true;
}

bool write(const std::string& path, const Picture& picture) {
  const std::string error = write_png(path, picture);
  if (!error.empty()) {
    std::fprintf(stderr, "fendrak_picture: %s\n", error.c_str());
    return false;
  }
  return true;
}

int icon(int argc, char** argv) {
  Square square;
  if (argc < 7 || !number(argv[3], square.x) || !number(argv[4], square.y) ||
      !number(argv[5], square.size) || square.size <= 0 || square.x < 0 || square.y < 0) {
    return usage("icon takes a picture, X, Y, SIZE and one or more N=OUT.png");
  }
  Picture native;
  if (!read(argv[2], native)) {
    return 1;
  }
  const Picture view = monitor_view(native);
  if (square.x + square.size > view.width || square.y + square.size > view.height) {
    return usage("the square does not fit the " + std::to_string(view.width) + "x" +
                 std::to_string(view.height) + " view");
  }
  const Picture part = cut(view, square);
  for (int i = 6; i < argc; ++i) {
    const std::string_view target = argv[i];
    const std::size_t equals = target.find('=');
    int pixels = 0;
    if (equals == std::string_view::npos || !number(target.substr(0, equals), pixels) ||
        pixels <= 0 || pixels > square.size) {
      return usage("not N=OUT.png with N from 1 to the square's size: " + std::string(target));
    }
    if (!write(std::string(target.substr(equals + 1)), scale_area(part, pixels, pixels))) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "view" && argc == 4) {
    Picture native;
    return read(argv[2], native) && write(argv[3], monitor_view(native)) ? 0 : 1;
  }
  if (command == "icon") {
    return icon(argc, argv);
  }
  if (command == "same" && argc == 4) {
    Picture a;
    Picture b;
    if (!read(argv[2], a) || !read(argv[3], b)) {
      return 1;
    }
    const long long differing = differing_pixels(a, b);
    if (differing == 0) {
      return 0;
    }
    if (differing < 0) {
      std::fprintf(stderr, "fendrak_picture: %s is %dx%d, %s is %dx%d\n", argv[2], a.width,
                   a.height, argv[3], b.width, b.height);
    } else {
      std::fprintf(stderr, "fendrak_picture: %s and %s differ in %lld pixels\n", argv[2], argv[3],
                   differing);
    }
    return 1;
  }
  return usage("unknown command or wrong number of arguments");
}
