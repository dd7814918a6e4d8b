// The register block, the video BIOS services and writing into display memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/console.h"
#include "console/detail/machine.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "pc/vga_data.h"
#include "testing/screen.h"

namespace console {
namespace {

// Register numbers taken by set_register and get_register. The helpers below load the register
// block, then raise interrupt 16 (10h, the video BIOS), which takes its arguments from there;
// tests then look at the display memory, the BIOS cursor or the registers it left behind. Display
// memory is also written directly, through the segment set last.
constexpr int kAx = 1, kBx = 2, kCx = 3, kDx = 4, kBp = 7, kEs = 9;

// The high byte of AX picks the service and the low byte its argument: 0x0013 is service 0, set
// mode, with mode 13h. Other registers the service reads must be loaded before this call.
void video_call(int ax) {
  set_register(kAx, ax);
  call_interrupt(16);
}

// AX 1301h is the write-string service in the form that moves the cursor past the text. BX holds
// only the colour, so its high byte, the page, stays 0.
void write_string(int row, int column, int colour, const Text& text) {
  set_register(kAx, 0x1301);
  set_register(kBx, colour);
  set_register(kCx, static_cast<std::int32_t>(text.size()));
  // Row in DH, column in DL: row 2, column 3 gives 515, which is 0203h.
  set_register(kDx, 256 * row + column);
  set_register(kBp, text_offset(text));
  set_register(kEs, text_segment(text));
  call_interrupt(16);
}

// The host is gone when this returns, so checks on the display belong inside the program.
RunResult run(const std::function<void()>& program) {
  host::headless::HeadlessHost host;
  return host.run(program);
}

// Runs a program whose checks are inside it; it must end normally, or they did not all run.
void run_ok(const std::function<void()>& program) {
  const RunResult result = run(program);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.message, "");
}

TEST(DirectAccess, Mode13hShowsABlackPictureAndAPokeLightsOnePixel) {
  run_ok([] {
    set_memory_segment(0xA000);
    poke_byte(5000, 9);  // display memory written before the switch is cleared by it
    video_call(0x13);
    // Offset 321 is 320 * 1 + 1, so pixel (1, 1).
    poke_byte(321, 15);
    const Machine& m = machine();
    EXPECT_EQ(m.display.mode, pc::DisplayMode::vga_320x200);
    EXPECT_EQ(m.mode, ScreenMode::text);  // the console's record is not told
    const pc::Picture p = render(m.display, 0);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    int lit = 0;
    for (const std::uint32_t rgb : p.pixels) {
      lit += rgb != 0 ? 1 : 0;
    }
    // Had the switch kept the poke at 5000, pixel (200, 15) would make this 2.
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(p.at(1, 1), 0xFFFFFFu);
  });
}

// The address is segment * 16 + offset without wrapping at 64 KB. A wrapped offset would be 283h
// and land at 90283h, short of display memory.
TEST(DirectAccess, OffsetPastTheSegmentReachesTheFollowingMemory) {
  run_ok([] {
    video_call(0x13);
    set_memory_segment(0x9000);
    poke_byte(65536 + 320 * 2 + 3, 15);  // 9000h:10283h is A000h:0283h, pixel (3, 2)
    EXPECT_EQ(machine().display.vga_memory[320 * 2 + 3], 15);
  });
}

TEST(DirectAccess, PokeBytesFillsConsecutivePixelsUpToTheSegmentEnd) {
  run_ok([] {
    video_call(0x13);
    set_memory_segment(0xA000);
    poke_bytes(320 * 199, Text(320, '\x07'));
    // Two bytes from 65534 just fit; the empty text after them must leave the 2 at 65535 alone.
    poke_bytes(65534, "\x01\x02");
    poke_bytes(65535, "");
    const auto& vga = machine().display.vga_memory;
    EXPECT_EQ(vga[320 * 199 - 1], 0);
    EXPECT_EQ(vga[320 * 199], 7);
    EXPECT_EQ(vga[320 * 200 - 1], 7);
    EXPECT_EQ(vga[65534], 1);
    EXPECT_EQ(vga[65535], 2);
  });
}

// Only the low 16 bits are kept, then read as signed: 65535 is FFFFh and gives -1, while -65536
// has 16 zero bits and gives 0.
TEST(DirectAccess, RegistersKeepSixteenBitsAndReadBackSigned) {
  run_ok([] {
    set_register(kBx, 65535);
    EXPECT_EQ(get_register(kBx), -1);
    set_register(kCx, -65536);
    EXPECT_EQ(get_register(kCx), 0);
    set_register(kDx, 40000);
    EXPECT_EQ(get_register(kDx), 40000 - 65536);
    EXPECT_EQ(get_register(0), 0);  // flags, readable but not settable
  });
}

TEST(DirectAccess, BadArgumentsStopWithTheirCodes) {
  const struct {
    const char* what;
    std::function<void()> call;
    // 6 goes with a register value outside -65536 to 65535, 5 with a bad register, interrupt, byte
    // or range. Each case lies just one step beyond what is allowed.
    int code;
  } cases[] = {
      {"flags register", [] { set_register(0, 1); }, 5},
      {"register 10", [] { set_register(10, 1); }, 5},
      {"read register 10", [] { get_register(10); }, 5},
      {"value 65536", [] { set_register(1, 65536); }, 6},
      {"value -65537", [] { set_register(1, -65537); }, 6},
      {"interrupt 256", [] { call_interrupt(256); }, 5},
      {"byte value 256", [] { poke_byte(0, 256); }, 5},
      {"bytes past the end", [] { poke_bytes(65535, "ab"); }, 5},
  };
  for (const auto& c : cases) {
    // An error ends the program, so each case needs a run of its own.
    const RunResult result = run([&c] {
      set_memory_segment(0xA000);
      c.call();
    });
    EXPECT_EQ(result.exit_code, c.code) << c.what;
  }
}

TEST(DirectAccess, ReadingAColourRegisterGivesRedInDhGreenInChBlueInCl) {
  for (const int entry : {0, 15, 40, 100, 255}) {
    run_ok([entry] {
      video_call(0x13);
      set_register(kBx, entry);
      // DL starts as 77h to show that the service replaces DH alone.
      set_register(kDx, 0x0077);
      video_call(0x1015);
      // get_register gives signed values; the cast keeps sign bits out of the shift.
      const auto cx = static_cast<std::uint16_t>(get_register(kCx));
      const auto dx = static_cast<std::uint16_t>(get_register(kDx));
      // Three bytes per entry, in the order red, green, blue: entry 40 starts at index 120.
      const auto* rgb = &pc::kDefaultPalette256[3u * static_cast<unsigned>(entry)];
      EXPECT_EQ(dx >> 8, rgb[0]) << entry;
      EXPECT_EQ(cx >> 8, rgb[1]) << entry;
      EXPECT_EQ(cx & 0xFF, rgb[2]) << entry;
      EXPECT_EQ(dx & 0xFF, 0x77) << entry;
      if (entry == 0) {
        EXPECT_EQ(cx, 0);
        EXPECT_EQ(dx >> 8, 0);
      }
    });
  }
}

// Cells of mode 13h read back as text, row and column counted from 0 as the video BIOS writes
// them: a glyph in the colour with every other pixel of its cell at colour 0 reads as its
// character, an all-0 cell as a space, anything else as testing::kNotText.
std::string vga_text(const pc::Display& d, int row, int column, int count, int colour) {
  // read_text counts rows and columns from 1.
  return testing::read_text(d, row + 1, column + 1, count, static_cast<std::uint32_t>(colour));
}

TEST(DirectAccess, WriteStringDrawsOpaqueCellsFromEsBp) {
  run_ok([] {
    video_call(0x13);
    set_memory_segment(0xA000);
    // A background of colour 4 makes the test strict: the cells read as text only if the pixels
    // around the glyphs were set to 0.
    for (int y = 0; y < 200; ++y) {
      poke_bytes(320 * y, Text(320, '\x04'));
    }
    write_string(2, 3, 15, "Ab");
    const Machine& m = machine();
    EXPECT_EQ(vga_text(m.display, 2, 3, 2, 15), "Ab");
    // Cells are 8 by 8, so row 2 starts at y 16 and columns 3 and 4 cover x 24 to 39; x 23 and 40
    // are the nearest pixels outside.
    EXPECT_EQ(m.display.vga_memory[16 * 320 + 23], 4);  // left of the text
    EXPECT_EQ(m.display.vga_memory[16 * 320 + 40], 4);  // right of it
    EXPECT_EQ(m.bios_cursor_row, 2);
    EXPECT_EQ(m.bios_cursor_column, 5);
  });
}

TEST(DirectAccess, WriteStringWrapsAtTheFortiethColumnAndScrollsAtTheBottom) {
  run_ok([] {
    video_call(0x13);
    // Mode 13h holds 40 by 25 cells. From column 38, "x" and "y" fill the row, "z" goes to row 1,
    // column 0, and the cursor stops at column 1.
    write_string(0, 38, 14, "xyz");
    EXPECT_EQ(vga_text(machine().display, 0, 39, 1, 14), "y");
    EXPECT_EQ(vga_text(machine().display, 1, 0, 1, 14), "z");
    EXPECT_EQ(machine().bios_cursor_row, 1);
    EXPECT_EQ(machine().bios_cursor_column, 1);
    // Past the last cell the picture scrolls up one cell row.
    write_string(24, 39, 13, "pq");
    // The "z" from row 1 is now in row 0, and "p", written in row 24, is in row 23.
    EXPECT_EQ(vga_text(machine().display, 0, 0, 1, 14), "z");
    EXPECT_EQ(vga_text(machine().display, 23, 39, 1, 13), "p");
    EXPECT_EQ(vga_text(machine().display, 24, 0, 1, 13), "q");
    // The cell where "p" was written must be blank, not a leftover copy.
    EXPECT_EQ(vga_text(machine().display, 24, 39, 1, 0), " ");
  });
}

TEST(DirectAccess, TextAddressesStayRightAfterTheTextAreaFillsUp) {
  run_ok([] {
    video_call(0x13);
    const Text first = "first";
    EXPECT_EQ(text_offset(first), text_offset(Text("first")));
    EXPECT_NE(text_offset(first), text_offset(Text("other")));
    // The texts differ and add up to 67890 characters, more than one 64 KB segment can hold.
    for (int i = 0; i < 3000; ++i) {
      text_offset("filler text number " + std::to_string(i));
    }
    write_string(5, 0, 15, "Ende");
    // write_string asks for the address of the text again, so the offset compared above is not
    // relied on here.
    write_string(6, 0, 15, first);
    // One late letter of each string is enough: column 3 of "Ende" and column 4 of "first".
    EXPECT_EQ(vga_text(machine().display, 5, 3, 1, 15), "e");
    EXPECT_EQ(vga_text(machine().display, 6, 4, 1, 15), "t");
  });
}

TEST(DirectAccess, Mode03hClearsTheTextScreenWithoutTellingTheConsole) {
  // Unlike run_ok, this test keeps its host, because it examines the display after the program has
  // ended.
  host::headless::HeadlessHost host;
  const RunResult result = host.run([] {
    set_screen_mode(0);
    print_text("left over");
    video_call(0x13);
    video_call(0x03);
    EXPECT_EQ(machine().mode, ScreenMode::text);
  });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.message, "");
  const pc::Display& d = host.display();
  EXPECT_EQ(d.mode, pc::DisplayMode::text_80x25);
  EXPECT_EQ(d.cell(0, 0), (pc::Cell{' ', 7}));
  // A reference display with the standard colours loaded, to compare both the colour registers and
  // the map from colour numbers to them.
  pc::Display standard;
  pc::load_standard_colours(standard);
  EXPECT_EQ(d.dac, standard.dac);
  EXPECT_EQ(d.palette_map, standard.palette_map);
}

}  // namespace
}  // namespace console
