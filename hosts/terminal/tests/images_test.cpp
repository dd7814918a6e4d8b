// Terminal images: sixel bands, kitty chunks, and what the terminal's replies tell.
#include "hosts/terminal/images.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace host::term {
namespace {

TEST(Images, RepliesChooseTheProtocol) {
  EXPECT_EQ(protocol_from_replies(false, "62;4;22"), GraphicsProtocol::sixel);
  EXPECT_EQ(protocol_from_replies(false, "1;2"), GraphicsProtocol::half_blocks);
  EXPECT_EQ(protocol_from_replies(false, "64;1;2;6;9;15;44"), GraphicsProtocol::half_blocks);
  EXPECT_EQ(protocol_from_replies(true, "1;2"), GraphicsProtocol::kitty);
  EXPECT_TRUE(acknowledges_query("i=31;OK"));
  EXPECT_FALSE(acknowledges_query("i=31;EINVAL:bad"));
}

TEST(Images, TheKittyQuestionIsLeftOutInsideAMultiplexer) {
  EXPECT_EQ(graphics_query(true), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
  EXPECT_EQ(graphics_query(false), "\x1b[c");
  EXPECT_TRUE(may_ask_kitty("", "xterm-kitty"));
  EXPECT_TRUE(may_ask_kitty("", "xterm-256color"));
  EXPECT_FALSE(may_ask_kitty("/tmp/tmux-0/default,123,0", "xterm-256color"));
  // Over SSH from inside one, only TERM tells.
  EXPECT_FALSE(may_ask_kitty("", "tmux-256color"));
  EXPECT_FALSE(may_ask_kitty("", "screen"));
  EXPECT_FALSE(may_ask_kitty("", "screen.xterm-256color"));
}

TEST(Images, TheTerminalsPixelsAndCellsFromItsAnswers) {
  TerminalPixels told;
  take_window_report("4;764;1084", told);
  take_window_report("6;x;9", told);    // not a number: ignored
  take_window_report("8;25;80", told);  // the size in cells: not wanted
  EXPECT_EQ(told.width, 1084);
  EXPECT_EQ(told.height, 764);
  EXPECT_EQ(told.cell_width, 0);
  find_cell_size(told, 120, 40);  // the area alone: the cell from it
  EXPECT_EQ(told.cell_width, 9);
  EXPECT_EQ(told.cell_height, 19);
  take_window_report("6;17;8", told);  // as told, it stays
  find_cell_size(told, 120, 40);
  EXPECT_EQ(told.cell_width, 8);
  // Resized since: the area from the cells.
  const TerminalPixels area = text_area_pixels(told, 100, 30);
  EXPECT_EQ(area.width, 800);
  EXPECT_EQ(area.height, 510);
  EXPECT_EQ(text_area_pixels({}, 80, 25).width, 640);  // told nothing: 8x16 cells
  EXPECT_EQ(text_area_pixels({}, 80, 25).height, 400);

  // A sixel image: 4:3 in the pixels above the last row, centred to the cell. 120x40 cells of
  // 9x19: 1080x741 above the last row, 988x741 from column (1080 - 988) / 2 / 9 = 5.
  const TerminalPixels cells{0, 0, 9, 19};
  EXPECT_EQ(sixel_place(cells, 120, 40), (ImagePlace{0, 5, 988, 741}));
  // A tall terminal: as wide as it is, centred in height: (1121 - 675) / 2 / 19 = 11.
  EXPECT_EQ(sixel_place(cells, 100, 60), (ImagePlace{11, 0, 900, 675}));

  // Cells: as chosen, else by the terminal's name and TERM.
  EXPECT_EQ(cell_shape_for("octants", "tmux 3.3a", "tmux-256color"), CellShape::octants);
  EXPECT_EQ(cell_shape_for("", "foot(1.16.2)", "foot"), CellShape::sextants);
  EXPECT_EQ(cell_shape_for("", "kitty(0.35.2)", "xterm-kitty"), CellShape::sextants);
  EXPECT_EQ(cell_shape_for("", "XTerm(379)", "xterm"), CellShape::quadrants);
  EXPECT_EQ(cell_shape_for("bricks", "", "xterm-256color"), CellShape::quadrants);
  EXPECT_EQ(cell_shape_for("", "", "linux"), CellShape::half);
  EXPECT_EQ(cell_shape_for("quadrants", "", "linux"), CellShape::quadrants);
}

TEST(Images, Base64) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foobar"), "Zm9vYmFy");
}

TEST(Images, SixelBandsWithRunsAndRepeats) {
  // 5 pixels wide, 4 high: red top rows, blue bottom rows with one red pixel at their end.
  const std::uint32_t r = 0xFF0000;
  const std::uint32_t b = 0x0000FF;
  std::vector<std::uint32_t> p = {r, r, r, r, r, r, r, r, r, r, b, b, b, b, r, b, b, b, b, r};
  // Red: rows 0-1 everywhere (bits 1 + 2 = 3) and rows 2-3 in the last column (15): "!4BN".
  // Blue: rows 2-3 in the first four columns (4 + 8 = 12): "!4K", the empty end left out.
  EXPECT_EQ(sixel_image(p.data(), 5, 4),
            "\x1bP0;1q\"1;1;5;4#0;2;100;0;0#1;2;0;0;100#0!4BN$#1!4K-\x1b\\");
  // Eight rows: a second band of two blue rows.
  p.insert(p.end(), 20, b);
  EXPECT_EQ(sixel_image(p.data(), 5, 8),
            "\x1bP0;1q\"1;1;5;8#0;2;100;0;0#1;2;0;0;100#0!4BN$#1!4{o-#1!5B-\x1b\\");
}

TEST(Images, SixelColoursBeyondTheRegistersTakeTheNearest) {
  // 256 greys take the registers (the last is white); a colour near grey 1 after them is drawn
  // in register 1.
  std::vector<std::uint32_t> p;
  for (std::uint32_t g = 0; g < 256; ++g) {
    p.push_back(g * 0x010101);
  }
  p.push_back(0xFFFFFF);
  p.push_back(0x010102);
  const std::string out = sixel_image(p.data(), static_cast<int>(p.size()), 1);
  EXPECT_NE(out.find("#255;2;100;100;100"), std::string::npos);
  EXPECT_EQ(out.find("#256"), std::string::npos);
  // Register 255 draws pixels 255 and 256, register 1 draws pixels 1 and 257.
  EXPECT_NE(out.find("#255!255?@@-"), std::string::npos);
}

TEST(Images, KittyImagesComeInChunksOfCompressedRgb) {
  pc::Picture p;
  p.width = 320;
  p.height = 200;
  p.pixels.resize(320 * 200);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    p.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;  // does not compress
  }
  const std::string out = kitty_image(p, 2, 66, 25);
  ASSERT_EQ(out.rfind("\x1b_Ga=T,f=24,o=z,q=2,C=1,p=1,s=320,v=200,c=66,r=25,i=2,m=1;", 0), 0u);
  // Every escape carries at most 4096 bytes of data; together they give the picture back.
  std::string payload;
  std::size_t at = 0;
  int chunks = 0;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t data = out.find(';', at) + 1;
    const std::size_t end = out.find("\x1b\\", data);
    EXPECT_LE(end - data, 4096u);
    EXPECT_EQ(out.compare(data - 4, 3, chunks == 0 || end + 2 < out.size() ? "m=1" : "m=0"), 0)
        << chunks;
    payload += out.substr(data, end - data);
    at = end;
    ++chunks;
  }
  EXPECT_GT(chunks, 10);
  // Decode the base64 and inflate.
  std::string packed;
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : payload) {
    if (c == '=') {
      break;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(digits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      packed += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  std::string rgb(320 * 200 * 3, '\0');
  uLongf size = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())),
      Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (std::size_t i = 0; i < p.pixels.size(); i += 997) {
    const std::uint32_t got = static_cast<std::uint8_t>(rgb[3 * i]) << 16 |
                              static_cast<std::uint8_t>(rgb[3 * i + 1]) << 8 |
                              static_cast<std::uint8_t>(rgb[3 * i + 2]);
    EXPECT_EQ(got, p.pixels[i]) << i;
  }
}

}  // namespace
}  // namespace host::term
