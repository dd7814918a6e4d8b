// GIF recordings read back with giflib: frames merged per 2-centisecond slot, delays that follow
// the program's clock without drift, only the changed rectangle stored, exact palette colours.
#include "hosts/common/gif_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hosts/common/tests/test_folder.h"
#include "testing/capture_readers.h"

namespace host {
namespace {

using testing::read_gif;

// The first timer cycle at or after a number of centiseconds.
std::int64_t cs(double centiseconds) {
  return static_cast<std::int64_t>(std::ceil(centiseconds * static_cast<double>(pc::kPitHz) / 100));
}

// A picture of one colour, without change marks (compared in full).
pc::Picture plain(std::uint32_t colour, int width = 4, int height = 2) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width * height), colour);
  return p;
}

Palette test_palette() {
  Palette palette{};
  palette[1] = 0xFF0000;
  palette[2] = 0x00FF00;
  palette[3] = 0x0000FF;
  return palette;  // the rest black
}

class GifRecording : public testing::TestFolder {
 protected:
  std::filesystem::path file() const { return folder_ / "test.gif"; }
  GifRecorder start(std::int64_t at = 0) { return GifRecorder(CaptureFile::at(file()), at); }
};

struct Shown {
  std::uint32_t colour;
  int delay_cs;
  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
  *out << std::hex << s.colour << std::dec << " for " << s.delay_cs << " cs";
}

struct SlotCase {
  const char* what;
  std::vector<std::pair<double, std::uint32_t>> pictures;  // (centiseconds, colour)
  double end_cs;
  std::vector<Shown> frames;
};

TEST_F(GifRecording, ChangesWithinASlotMergeAndDelaysFollowTheClock) {
  const std::vector<SlotCase> cases = {
      {"the last picture of a slot is its frame",
       {{0, 0xFF0000}, {1, 0x00FF00}, {2.5, 0x0000FF}, {10, 0xFF0000}},
       13,
       {{0x00FF00, 2}, {0x0000FF, 8}, {0xFF0000, 3}}},
      {"a change undone within its slot is no frame",
       {{0, 0xFF0000}, {4, 0x00FF00}, {4.5, 0xFF0000}},
       10,
       {{0xFF0000, 10}}},
      {"an unchanged picture lengthens the frame shown",
       {{0, 0xFF0000}, {3, 0xFF0000}, {7, 0x00FF00}},
       9.2,
       {{0xFF0000, 6}, {0x00FF00, 3}}},
      {"a still longer than a delay can hold goes on in a one-pixel frame",
       {{0, 0x0000FF}},
       70000,
       {{0x0000FF, 65535}, {0x0000FF, 4465}}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GifRecorder gif = start();
      for (const auto& [at, colour] : c.pictures) {
        gif.add(plain(colour), test_palette(), cs(at));
      }
      const CaptureResult written = gif.finish(cs(c.end_cs));
      ASSERT_EQ(written.error, "");
      EXPECT_EQ(written.path, file());
    }
    const testing::GifMovie movie = read_gif(file());
    ASSERT_EQ(movie.error, "");
    EXPECT_TRUE(movie.loops);
    std::vector<Shown> shown;
    for (const testing::GifFrame& f : movie.frames) {
      shown.push_back({f.screen[0], f.delay_cs});
      EXPECT_EQ(f.disposal, DISPOSE_DO_NOT);
    }
    EXPECT_EQ(shown, c.frames);
  }
}

// Frames at every clock tick (5.49 centiseconds): each frame starts at its slot's start, so the
// rounding of one delay is made good by the next and the sum never drifts from the clock.
TEST_F(GifRecording, DelaysNeverDriftFromTheClock) {
  constexpr int kTicks = 400;
  {
    GifRecorder gif = start(12345);  // a recording that starts while the program runs
    for (int tick = 0; tick < kTicks; ++tick) {
      gif.add(plain(tick % 2 == 0 ? 0xFF0000 : 0x00FF00), test_palette(),
              12345 + tick * pc::kCyclesPerTick);
    }
    ASSERT_EQ(gif.finish(12345 + kTicks * pc::kCyclesPerTick).error, "");
  }
  const testing::GifMovie movie = read_gif(file());
  ASSERT_EQ(movie.frames.size(), static_cast<std::size_t>(kTicks));
  int sum = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    const double exact = static_cast<double>(tick * pc::kCyclesPerTick) * 100.0 / pc::kPitHz;
    EXPECT_NEAR(sum, exact, 2.0) << "frame " << tick;
    EXPECT_GE(movie.frames[static_cast<std::size_t>(tick)].delay_cs, 4);
    sum += movie.frames[static_cast<std::size_t>(tick)].delay_cs;
  }
  const double total = static_cast<double>(kTicks * pc::kCyclesPerTick) * 100.0 / pc::kPitHz;
  EXPECT_NEAR(sum, total, 0.5);
}

// Text screens rendered as the hosts render them: the frames hold only what changed, and the
// screens read back equal the renderings, blink phase, cursor and a changed DAC colour included.
TEST_F(GifRecording, StoresTheChangedRectangleInThePalettesColours) {
  pc::Display d;
  pc::load_standard_colours(d);
  for (int column = 0; column < 20; ++column) {
    d.cell(3, column) = {static_cast<std::uint8_t>('A' + column), 0x1E};
  }
  d.cell(10, 40) = {'*', 0x8C};  // blinking light red
  std::vector<pc::Picture> expected;
  pc::Picture picture;
  const auto show = [&](std::uint64_t refresh, std::int64_t at, GifRecorder& gif) {
    pc::render_into(d, refresh, picture);
    gif.add(picture, palette_of(d), at);
    expected.push_back(render(d, refresh));
  };
  {
    GifRecorder gif = start();
    show(0, 0, gif);
    d.cell(3, 5).code = 'x';
    show(0, cs(4), gif);
    show(16, cs(8), gif);  // the blink phase hides the star
    d.cursor_visible = true;
    d.cursor_row = 20;
    d.cursor_column = 70;
    show(16, cs(12), gif);
    d.dac[1] = {63, 40, 0};  // colour 1 (the row's background) becomes orange
    show(16, cs(16), gif);
    ASSERT_EQ(gif.finish(cs(20)).error, "");
  }
  const testing::GifMovie movie = read_gif(file());
  ASSERT_EQ(movie.frames.size(), expected.size());
  EXPECT_EQ(movie.width, 720);
  EXPECT_EQ(movie.height, 400);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(movie.picture(i, 720, 400).pixels, expected[i].pixels);
  }
  const auto rect = [&](std::size_t i) {
    const testing::GifFrame& f = movie.frames[i];
    return std::vector<int>{f.left, f.top, f.width, f.height};
  };
  EXPECT_EQ(rect(0), (std::vector<int>{0, 0, 720, 400}));
  // the x replaces an F in cell (3, 5): at most that cell's 9x16 pixels
  EXPECT_LE(movie.frames[1].width, 9);
  EXPECT_LE(movie.frames[1].height, 16);
  EXPECT_GE(movie.frames[1].left, 5 * 9);
  EXPECT_GE(movie.frames[1].top, 3 * 16);
  EXPECT_LE(movie.frames[2].width, 9);   // the star only
  EXPECT_EQ(movie.frames[3].height, 2);  // the cursor's two lines
  EXPECT_FALSE(movie.frames[3].own_colours);
  EXPECT_TRUE(movie.frames[4].own_colours);  // a changed DAC comes with its own colour map
  EXPECT_EQ(movie.frames[4].height, 16);     // the row whose background changed
}

// A palette change and back: the frame in between carries its own colour map, the one after it
// none. giflib keeps a copy of the last map given, which the frame without one must not leave
// behind (the sanitizers' leak check sees it).
TEST_F(GifRecording, AColourMapOfItsOwnComesAndGoes) {
  Palette changed = test_palette();
  changed[1] = 0xFF8000;
  {
    GifRecorder gif = start();
    gif.add(plain(0xFF0000), test_palette(), 0);
    gif.add(plain(0xFF8000), changed, cs(2));
    gif.add(plain(0x00FF00), test_palette(), cs(4));
    gif.add(plain(0x0000FF), test_palette(), cs(6));
    ASSERT_EQ(gif.finish(cs(8)).error, "");
  }
  const testing::GifMovie movie = read_gif(file());
  ASSERT_EQ(movie.frames.size(), 4u);
  EXPECT_FALSE(movie.frames[0].own_colours);
  EXPECT_TRUE(movie.frames[1].own_colours);
  EXPECT_FALSE(movie.frames[2].own_colours);
  EXPECT_EQ(movie.picture(1, 4, 2).pixels, plain(0xFF8000).pixels);
  EXPECT_EQ(movie.picture(2, 4, 2).pixels, plain(0x00FF00).pixels);
  EXPECT_EQ(movie.picture(3, 4, 2).pixels, plain(0x0000FF).pixels);
}

// 256 different colours leave no index free to mark unchanged pixels: all are written as they are.
TEST_F(GifRecording, AFullPaletteStillGivesTheExactPicture) {
  Palette palette{};
  pc::Picture picture = plain(0, 16, 16);
  for (std::uint32_t i = 0; i < 256; ++i) {
    palette[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 255);  // all different
    picture.pixels[i] = palette[i];
  }
  std::vector<pc::Picture> expected;
  {
    GifRecorder gif = start();
    gif.add(picture, palette, 0);
    expected.push_back(picture);
    std::swap(picture.pixels[17], picture.pixels[200]);
    gif.add(picture, palette, cs(2));
    expected.push_back(picture);
    ASSERT_EQ(gif.finish(cs(4)).error, "");
  }
  const testing::GifMovie movie = read_gif(file());
  ASSERT_EQ(movie.frames.size(), 2u);
  EXPECT_EQ(movie.picture(0, 16, 16).pixels, expected[0].pixels);
  EXPECT_EQ(movie.picture(1, 16, 16).pixels, expected[1].pixels);
}

// A mode change mid-recording: the screen is as large as the largest picture, and a new size
// redraws it all, black beside the picture.
TEST_F(GifRecording, ANewPictureSizeRedrawsTheWholeScreen) {
  {
    GifRecorder gif = start();
    gif.add(plain(0xFF0000, 6, 2), test_palette(), 0);
    gif.add(plain(0x00FF00, 4, 5), test_palette(), cs(2));
    gif.add(plain(0x0000FF, 6, 2), test_palette(), cs(4));
    ASSERT_EQ(gif.finish(cs(6)).error, "");
  }
  const testing::GifMovie movie = read_gif(file());
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_EQ(movie.width, 6);
  EXPECT_EQ(movie.height, 5);
  EXPECT_EQ(movie.picture(1, 4, 5).pixels, plain(0x00FF00, 4, 5).pixels);
  EXPECT_EQ(movie.frames[1].screen[4], 0u);  // beside the 4-wide picture
  EXPECT_EQ(movie.picture(2, 6, 2).pixels, plain(0x0000FF, 6, 2).pixels);
  EXPECT_EQ(movie.frames[2].screen[6 * 4], 0u);  // below the 2-high picture
}

TEST_F(GifRecording, NothingToRecordIsAFailureAndLeavesNoFile) {
  GifRecorder gif = start();
  const CaptureResult written = gif.finish(cs(100));
  EXPECT_TRUE(written.path.empty());
  EXPECT_NE(written.error.find("no picture"), std::string::npos) << written.error;
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace host
