// The two ways a program ends, and the runner that catches them.
#include <string>

#include "console/console.h"
#include "console/detail/machine.h"
#include "console/program.h"

namespace console {
namespace {

void restore_start_state(Machine& m) {
  m.display.cursor_visible = false;
  if (m.mode != m.start_mode) {
    m.mode = m.start_mode;
    switch_display(m, m.start_mode);
    m.cursor_row = 1;
    m.cursor_column = 1;
    m.pending_line_end = false;
    m.attribute = 7;
  }
}

[[noreturn]] void finish(Machine& m, int exit_code, std::string message) {
  drain_tones(m);
  restore_start_state(m);
  present(m, Presentation::now);
  throw ProgramEnd{exit_code, std::move(message)};
}

}  // namespace

void end_program() {
  Machine& m = enter();
  finish(m, 0, {});
}

void error_stop(int code) {
  Machine& m = machine();
  const std::uint64_t place = m.operation_count;
  // The display may show a mode the console was never told of (one set through the video
  // BIOS); the message must be readable, so the display itself decides here.
  if (m.mode != m.start_mode || m.display.mode != pc::DisplayMode::text_80x25) {
    m.mode = m.start_mode;
    switch_display(m, m.start_mode);
    m.cursor_row = 1;
    m.cursor_column = 1;
    m.pending_line_end = false;
  }
  m.display.cursor_visible = false;
  m.attribute = 7;
  m.graphics_colour = 15;
  line_end(m);
  std::string message = "Error " + std::to_string(code);
  if (place > 0) {
    message += " at pgm-ctr: " + std::to_string(place);
  }
  print_text(message);
  finish(m, code, message);
}

RunResult run_program(Host& host, Program program) {
  reset_machine(host);
  RunResult result;
  try {
    program();
    // A program that returns without end_program ends as if it had called it.
    end_program();
  } catch (const ProgramEnd& end) {
    result.ended = true;
    result.exit_code = end.exit_code;
    result.message = end.message;
  } catch (const HostStop&) {
    result.ended = false;
  }
  return result;
}

}  // namespace console
