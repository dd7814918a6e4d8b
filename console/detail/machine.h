// The emulated PC behind the console operations: display, keyboard buffer, clock, random seed,
// register block and the console's own records (mode, cursor, colours). One machine exists per
// program run; only the program touches it, and the host between the program's steps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/host.h"
#include "pc/pc.h"
#include "pc/tone_player.h"

namespace console {

// The console's record of the screen mode, by the numbers that set_screen_mode takes.
enum class ScreenMode : std::uint8_t { text = 0, graphics_640x200 = 8, graphics_640x480 = 12 };

// The display mode a screen mode sets.
constexpr pc::DisplayMode display_mode_of(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::graphics_640x200:
      return pc::DisplayMode::graphics_640x200;
    case ScreenMode::graphics_640x480:
      return pc::DisplayMode::graphics_640x480;
    case ScreenMode::text:
      break;
  }
  return pc::DisplayMode::text_80x25;
}

// The PC and the console's own records of it.
struct Machine : pc::Pc {
  Host* host = nullptr;

  ScreenMode mode = ScreenMode::text;
  ScreenMode start_mode = ScreenMode::text;
  std::uint8_t attribute = 7;         // text mode: blink, background, foreground
  std::uint8_t graphics_colour = 15;  // graphics modes: text and drawing colour
  int cursor_row = 1;                 // 1-based text cursor
  int cursor_column = 1;
  bool pending_line_end = false;
  std::uint64_t scroll_count = 0;  // rows scrolled so far, for the line editor's echo

  std::uint32_t seed = 0x50000;             // arbitrary until seed_random
  std::int64_t midnight_offset_cycles = 0;  // time since midnight when the program started
  std::int64_t reference_due_cycles = 0;    // where the reference PC's work has got to

  std::uint64_t operation_count = 0;  // console operations so far; names the place of an error
  std::uint64_t last_empty_poll = ~std::uint64_t{0};

  // Direct display access: the segment the poke operations write into. Texts whose address a
  // program asks for are copied into a data segment of memory, one place per distinct text, so
  // text_segment and text_offset of equal texts agree.
  std::int32_t memory_segment = 0;
  std::unordered_map<std::string, std::uint16_t> text_offsets;
  std::int32_t text_area_end = 0;

  // Speaker tones: whether the host sounds the queue (asked when the first tone is queued), and
  // the player that plays it silently by the host's clock otherwise.
  bool tones_attached = false;
  bool host_plays_tones = false;
  pc::TonePlayer silent_player{tones};
};

// The machine of the program that runs now.
Machine& machine();
// The machine, counted as one console operation.
Machine& enter();
// Starts a fresh machine for a program run on the given host.
void reset_machine(Host& host);

// Size, cells and text grid of the console's current mode (inline: pixel loops ask per pixel).
inline pc::ModeGeometry screen_geometry(const Machine& m) {
  return pc::mode_geometry(display_mode_of(m.mode));
}
// Text rows of the console's current mode.
int text_rows(const Machine& m);
bool in_graphics(const Machine& m);
// Switches the display to a mode: blank picture, standard colours.
void switch_display(Machine& m, ScreenMode mode);
// Carries out a line end: next row, or a scroll on the last row.
void line_end(Machine& m);
// Shows the picture on the host (Presentation::now when the program is about to wait).
void present(Machine& m, Presentation presentation);

// Waits until every queued tone has played, then silences the speaker.
void drain_tones(Machine& m);

// The time of the next clock tick edge after now, in host cycles.
std::int64_t next_tick_edge(Machine& m);

}  // namespace console
