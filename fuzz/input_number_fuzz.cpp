// input_number on arbitrary key strokes, then Enter, in a mode and at a cursor place the input
// chooses: the line editor never leaves the screen or its 255 characters, and every line reads as
// a finite single-precision real without stopping the program.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "fuzz/fuzz_check.h"
#include "hosts/headless/headless_host.h"
#include "pc/render.h"
#include "testing/console_state.h"

namespace {

// Byte 0 (or 0xE0, the grey keys' prefix) and the byte after it make a key without a character;
// every other byte is a character key.
std::vector<pc::KeyStroke> strokes(const std::uint8_t* data, std::size_t size) {
  std::vector<pc::KeyStroke> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if ((data[i] == 0 || data[i] == 0xE0) && i + 1 < size) {
      keys.push_back(pc::extended_key(data[++i]));
    } else {
      keys.push_back(pc::char_key(data[i]));
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  static constexpr int kModes[] = {0, 8, 12};
  const int mode = kModes[data[0] % 3];
  const int row = 1 + data[1] % 25;
  const int column = 1 + data[1] / 4 % 80;
  std::vector<pc::KeyStroke> keys = strokes(data + 2, size - 2);
  keys.push_back(pc::char_key(13));

  host::headless::HeadlessHost host;
  host.time_budget_cycles = 10 * pc::kPitHz;
  // A typist's pace, so the keyboard buffer never overflows.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host.press(keys[i], static_cast<std::int64_t>(i) * (pc::kCyclesPerTick / 16));
  }
  bool returned = false;
  float value = 0;
  pc::Picture picture;
  const console::RunResult result = host.run([&] {
    console::set_screen_mode(mode);
    console::locate(row, column);
    value = console::input_number("? ");
    returned = true;
    const testing::ConsoleRecords m = testing::console_records();
    FUZZ_CHECK(!host.display().cursor_visible);
    FUZZ_CHECK(m.cursor_row >= 1 && m.cursor_row <= m.text_rows);
    FUZZ_CHECK(m.cursor_column >= 1 && m.cursor_column <= 80);
    pc::render_into(host.display(), 0, picture);
  });
  FUZZ_CHECK(result.ended);
  FUZZ_CHECK(result.exit_code == 0);
  FUZZ_CHECK(returned);
  FUZZ_CHECK(std::isfinite(value));
  return 0;
}
