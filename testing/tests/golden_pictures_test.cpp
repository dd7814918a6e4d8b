// The golden files' comparison: equal lines pass, a changed picture or a missing or extra line is
// reported, and the digest sees every pixel.
#include "testing/golden_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing {
namespace {

// Checks the digest of a picture and the report on golden lines, using 3x2 pictures that differ
// only in their first pixel. The second test writes its own golden file and holds three runs
// against it in turn, each with a fresh GoldenPictures that is fed lines and then asked for
// differences().
pc::Picture small_picture(std::uint32_t corner) {
  pc::Picture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {corner, 0, 0, 0, 0, 0x00FFFFFF};
  return picture;
}

TEST(GoldenPictures, DigestsTellEveryPixelAndTheSizeApart) {
  const std::string digest = picture_digest(small_picture(0));
  EXPECT_EQ(digest.substr(0, 4), "3x2 ");
  EXPECT_EQ(digest.size(), 4u + 16u);
  EXPECT_NE(picture_digest(small_picture(1)), digest);
  // 1 and 0x010000 set different bytes of the same pixel, so a digest that dropped either byte
  // would fail here.
  EXPECT_NE(picture_digest(small_picture(0x010000)), digest);
  pc::Picture wide = small_picture(0);
  // The same six values as 6x1: only the shape differs, and width times height still matches the
  // pixel count.
  wide.width = 6;
  wide.height = 1;
  EXPECT_NE(picture_digest(wide), digest);
}

TEST(GoldenPictures, ReportsChangedMissingAndExtraLines) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "fendrak_golden_pictures_test.txt";
  {
    // The inner scope closes the stream, so the lines are on disk before the first GoldenPictures
    // is made from the file.
    std::ofstream out(file);
    out << "# a comment\n"
        << "start: " << picture_digest(small_picture(0)) << "\n"
        << "tones: 3\n";
  }
  GoldenPictures same(file.string());
  same.add_picture("start", small_picture(0));
  same.add_line("tones", "3");
  EXPECT_EQ(same.differences(), "");

  GoldenPictures changed(file.string());
  changed.add_picture("start", small_picture(7));
  changed.add_line("tones", "4");
  changed.add_line("end", "x");
  const std::string report = changed.differences();
  EXPECT_NE(report.find("start: golden " + picture_digest(small_picture(0)) + ", now " +
                        picture_digest(small_picture(7)) + " (the picture now: "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("tones: golden 3, now 4\n"), std::string::npos) << report;
  EXPECT_NE(report.find("end: golden (none), now x\n"), std::string::npos) << report;
  EXPECT_NE(report.find("holds 2 lines, the run gave 3"), std::string::npos) << report;

  // The one line given matches, so the missing "start" has to show through the line counts.
  GoldenPictures fewer(file.string());
  fewer.add_line("tones", "3");
  EXPECT_NE(fewer.differences().find("holds 2 lines, the run gave 1"), std::string::npos);
  std::filesystem::remove(file);
  std::filesystem::remove(std::filesystem::temp_directory_path() /
                          "fendrak_golden_pictures_test-start.ppm");
}

}  // namespace
}  // namespace testing
