// Colour forms a terminal understands, and the nearest colour in each.
#include "hosts/terminal/colours.h"

#include <gtest/gtest.h>

#include "testing/terminal_model.h"

namespace host::term {
namespace {

// Checks how colours become terminal escape parameters at three depths: direct RGB, the 256-colour
// palette and the basic sixteen. An RGB value goes through colour_code to a code for one depth,
// and append_colour_parameters turns that code into text; code_rgb leads back from code to RGB.
// The terminal model's own colour tables serve as the independent answer. For the depth, the first
// string wins when it names direct colour, even with "linux" as the second; when it is empty, the
// second decides.
TEST(Colours, TheEnvironmentTellsTheDepth) {
  EXPECT_EQ(colour_depth_from("truecolor", "xterm"), ColourDepth::direct);
  EXPECT_EQ(colour_depth_from("24bit", "linux"), ColourDepth::direct);
  EXPECT_EQ(colour_depth_from("", "xterm-256color"), ColourDepth::palette256);
  EXPECT_EQ(colour_depth_from("", "tmux-256color"), ColourDepth::palette256);
  EXPECT_EQ(colour_depth_from("", "linux"), ColourDepth::basic16);
  EXPECT_EQ(colour_depth_from("", ""), ColourDepth::basic16);
}

TEST(Colours, TheSixteenVgaColoursAreTheirAnsiColours) {
  const std::uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // VGA numbers count blue as 1 and red as 4, ANSI the other way round, so bits 0 and 2 swap: 3
  // (cyan) becomes 6, while the bright bit 8 stays.
  const std::uint32_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(colour_code(vga[i], ColourDepth::basic16), ansi[i]) << i;
    EXPECT_EQ(testing::ansi_colour(static_cast<int>(ansi[i])), vga[i]) << i;
  }
  std::string out;
  // Calls append without a separator, so the expected text reads 34, 104 (100 + 12 - 8),
  // 38;2;170;85;0, then 48;5;208.
  append_colour_parameters(4, ColourDepth::basic16, false, out);
  append_colour_parameters(12, ColourDepth::basic16, true, out);
  append_colour_parameters(0xAA5500, ColourDepth::direct, false, out);
  append_colour_parameters(208, ColourDepth::palette256, true, out);
  EXPECT_EQ(out, "3410438;2;170;85;048;5;208");
}

// The 256-colour choice is the nearest of the palette's cube and grey ramp, over a sweep of
// colours (brute force as the reference).
TEST(Colours, ThePaletteColourIsTheNearest) {
  for (std::uint32_t rgb = 0; rgb < 0x1000000; rgb += 0x030507) {
    const std::uint32_t code = colour_code(rgb, ColourDepth::palette256);
    ASSERT_GE(code, 16u);
    // Squared distance; the casts come before the subtraction because unsigned differences would
    // wrap.
    const auto distance = [rgb](std::uint32_t other) {
      const int dr = static_cast<int>(rgb >> 16) - static_cast<int>(other >> 16);
      const int dg = static_cast<int>((rgb >> 8) & 0xFF) - static_cast<int>((other >> 8) & 0xFF);
      const int db = static_cast<int>(rgb & 0xFF) - static_cast<int>(other & 0xFF);
      return dr * dr + dg * dg + db * db;
    };
    int best = distance(testing::palette256_colour(16));
    for (int i = 17; i < 256; ++i) {
      best = std::min(best, distance(testing::palette256_colour(i)));
    }
    // Distances are compared, not codes, so either of two equally near entries passes.
    ASSERT_EQ(distance(code_rgb(code, ColourDepth::palette256)), best) << std::hex << rgb;
    ASSERT_EQ(code_rgb(code, ColourDepth::palette256),
              testing::palette256_colour(static_cast<int>(code)));
  }
}

// The writer weighs colour escapes by their length before it writes them.
TEST(Colours, TheParametersLengthIsWhatIsAppended) {
  for (const ColourDepth depth :
       {ColourDepth::direct, ColourDepth::palette256, ColourDepth::basic16}) {
    // Components of one to three digits make the direct form's length vary.
    for (const std::uint32_t rgb :
         {0x000000u, 0x0A0B0Cu, 0xAA5500u, 0x5555FFu, 0xFFFFFFu, 0x123456u}) {
      for (const bool background : {false, true}) {
        std::string out;
        const std::uint32_t code = colour_code(rgb, depth);
        append_colour_parameters(code, depth, background, out);
        EXPECT_EQ(colour_parameters_length(code, depth, background), static_cast<int>(out.size()))
            << out;
      }
    }
  }
}

}  // namespace
}  // namespace host::term
