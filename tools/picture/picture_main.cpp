// Makes the documentation's pictures and the programs' icons from native pictures (PNG files of a
// program's headless run), and compares pictures pixel by pixel:
//
//   fendrak_picture view NATIVE.png OUT.png              the 4:3 monitor view
//   fendrak_picture icon NATIVE.png X Y SIZE [lines|text] N=OUT.png...
//       the square of the monitor view at (X, Y) with sides of SIZE pixels, scaled to N x N; with
//       "lines" (for line drawings) every line is first thickened to two pixels of the icon (one
//       under 48 pixels), with "text" to one pixel in icons under 32 pixels
//   fendrak_picture same A.png B.png                     exit 0 when the pixels are equal
//   fendrak_picture icons ICON.png...
//       exit 0 when every icon is legible (at least 10% of it stands out from its background) and
//       every two differ by at least 30 on average (0 to 255) when seen 4 x 4 pixels small
//
// Exit status 0 on success, 1 when a file cannot be read or written (or, for same, the pictures
// differ), 2 for a bad command line.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/picture_scale.h"
#include "tools/picture/icon.h"
#include "tools/picture/image.h"

namespace {

using namespace picture;

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "fendrak_picture: %s\n"
               "usage: fendrak_picture view NATIVE.png OUT.png\n"
               "       fendrak_picture icon NATIVE.png X Y SIZE [lines|text] N=OUT.png...\n"
               "       fendrak_picture same A.png B.png\n"
               "       fendrak_picture icons ICON.png...\n",
               problem.c_str());
  return 2;
}

bool number(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [rest, problem] = std::from_chars(text.data(), end, value);
  return problem == std::errc{} && rest == end && !text.empty();
}

bool read(const char* path, pc::Picture& picture) {
  ReadResult result = read_png(path);
  if (!result.error.empty()) {
    std::fprintf(stderr, "fendrak_picture: %s\n", result.error.c_str());
    return false;
  }
  picture = std::move(result.picture);
  return true;
}

bool write(const std::string& path, const pc::Picture& picture) {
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
  pc::Picture native;
  if (!read(argv[2], native)) {
    return 1;
  }
  const pc::Picture view = monitor_view(native);
  if (square.x + square.size > view.width || square.y + square.size > view.height) {
    return usage("the square does not fit the " + std::to_string(view.width) + "x" +
                 std::to_string(view.height) + " view");
  }
  const pc::Picture part = cut(view, square);
  int first = 6;
  const std::string_view style = argv[first];
  const bool lines = style == "lines";
  const bool text = style == "text";
  if (lines || text) {
    ++first;
  }
  if (first >= argc) {
    return usage("icon needs one or more N=OUT.png");
  }
  for (int i = first; i < argc; ++i) {
    const std::string_view target = argv[i];
    const std::size_t equals = target.find('=');
    int pixels = 0;
    if (equals == std::string_view::npos || !number(target.substr(0, equals), pixels) ||
        pixels <= 0 || pixels > square.size) {
      return usage("not N=OUT.png with N from 1 to the square's size: " + std::string(target));
    }
    // Lines one pixel wide would be a faint share of an icon's pixel: thickened first to two
    // pixels of the icon (one in icons under 48 pixels, where two would fill the gaps between
    // them), they keep their full brightness. Text is a blur of its colours below 32 pixels:
    // thickened to one pixel there, each line of text becomes a bar of its colour.
    int stroke = 0;
    if (lines) {
      stroke = pixels >= 48 ? 2 : 1;
    } else if (text && pixels < 32) {
      stroke = 1;
    }
    const int side = std::max(1, (stroke * square.size + pixels / 2) / pixels);
    if (!write(std::string(target.substr(equals + 1)),
               host::scale_exact_area(thicken(part, side), pixels, pixels))) {
      return 1;
    }
  }
  return 0;
}

constexpr int kLeastInkPerMille = 100;
constexpr int kLeastDifference = 30;

// An icon as a person tells it from the others at a glance: its layout of colours, 4 x 4.
pc::Picture from_afar(const pc::Picture& icon) { return host::scale_exact_area(icon, 4, 4); }

int icons(int argc, char** argv) {
  std::vector<pc::Picture> pictures(static_cast<std::size_t>(argc - 2));
  for (int i = 2; i < argc; ++i) {
    if (!read(argv[i], pictures[static_cast<std::size_t>(i - 2)])) {
      return 1;
    }
  }
  bool good = true;
  for (int i = 2; i < argc; ++i) {
    const int ink = ink_per_mille(pictures[static_cast<std::size_t>(i - 2)]);
    std::printf("%s: %d.%d%% stands out\n", argv[i], ink / 10, ink % 10);
    if (ink < kLeastInkPerMille) {
      std::fprintf(stderr, "fendrak_picture: %s is faint: %d.%d%% stands out, less than %d%%\n",
                   argv[i], ink / 10, ink % 10, kLeastInkPerMille / 10);
      good = false;
    }
  }
  for (int i = 2; i < argc; ++i) {
    for (int j = i + 1; j < argc; ++j) {
      const int difference = mean_difference(from_afar(pictures[static_cast<std::size_t>(i - 2)]),
                                             from_afar(pictures[static_cast<std::size_t>(j - 2)]));
      std::printf("%s and %s differ by %d\n", argv[i], argv[j], difference);
      if (difference < 0) {
        std::fprintf(stderr, "fendrak_picture: %s and %s are not of the same size\n", argv[i],
                     argv[j]);
        good = false;
      } else if (difference < kLeastDifference) {
        std::fprintf(stderr,
                     "fendrak_picture: %s and %s look alike: they differ by %d, less than %d\n",
                     argv[i], argv[j], difference, kLeastDifference);
        good = false;
      }
    }
  }
  return good ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "view" && argc == 4) {
    pc::Picture native;
    return read(argv[2], native) && write(argv[3], monitor_view(native)) ? 0 : 1;
  }
  if (command == "icon") {
    return icon(argc, argv);
  }
  if (command == "icons" && argc >= 3) {
    return icons(argc, argv);
  }
  if (command == "same" && argc == 4) {
    pc::Picture a;
    pc::Picture b;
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
