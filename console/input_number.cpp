// The line editor behind input_number: up to 255 characters with Backspace, Left and Esc, echoed
// at the cursor, then read as a number.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "console/console.h"
#include "console/detail/machine.h"
#include "pc/number_reader.h"

namespace console {

pc::KeyStroke wait_for_key(Machine& m);

namespace {

constexpr std::size_t kLineLimit = 255;

struct EchoedChar {
  int row;
  int column;
  std::uint64_t scrolls;  // scroll count when it was written, to follow it up the screen
};

void show_cursor(Machine& m) {
  m.display.cursor_visible = true;
  m.display.cursor_row = m.cursor_row - 1;
  m.display.cursor_column = m.cursor_column - 1;
}

// Blanks the last echoed character and puts the cursor in its place.
void unecho(Machine& m, const EchoedChar& echoed) {
  const auto moved = static_cast<int>(m.scroll_count - echoed.scrolls);
  const int row = echoed.row - moved;
  if (row < 1) {
    return;
  }
  m.cursor_row = row;
  m.cursor_column = echoed.column;
  m.pending_line_end = false;
  print_text(" ");
  m.cursor_row = row;
  m.cursor_column = echoed.column;
  m.pending_line_end = false;
}

// The answer is a real: the text's value in single precision. A typed line never stops the
// program, so a number too large for its form reads as the largest value of that form: a
// decimal beyond the single range as the largest finite single of its sign (the real nearest to
// it), a "&" number beyond the 16-bit word as the largest word, &HFFFF, which reads as -1.
float answer_of(const Text& line) {
  const pc::NumberReading reading = pc::read_number(line, pc::AmpersandForm::radix_letter_only);
  if (reading.overflow) {
    return static_cast<std::int16_t>(0xFFFF);
  }
  if (std::isinf(reading.single)) {
    return std::copysign(std::numeric_limits<float>::max(), reading.single);
  }
  return reading.single;
}

}  // namespace

float input_number(std::string_view prompt) {
  Machine& m = enter();
  print_text(prompt);
  Text line;
  std::vector<EchoedChar> echoes;
  while (true) {
    show_cursor(m);
    const pc::KeyStroke key = wait_for_key(m);
    const bool remove_last = key.code == 8 || (key.code == 0 && key.scan == pc::scan::kLeft);
    if (key.code == 13) {
      break;
    }
    if (remove_last || key.code == 27) {
      const std::size_t keep = remove_last && !line.empty() ? line.size() - 1 : 0;
      while (line.size() > keep) {
        line.pop_back();
        unecho(m, echoes.back());
        echoes.pop_back();
      }
      continue;
    }
    if (line.size() >= kLineLimit) {
      continue;
    }
    line.push_back(static_cast<char>(key.code));
    if (m.pending_line_end) {
      m.pending_line_end = false;
      line_end(m);
    }
    echoes.push_back({m.cursor_row, m.cursor_column, m.scroll_count});
    print_text(std::string_view(&line.back(), 1));
  }
  print_text("", LineEnd::yes);
  m.display.cursor_visible = false;
  return answer_of(line);
}

}  // namespace console
