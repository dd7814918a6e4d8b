// The console layer: the screen, keyboard, clock, speaker and number services that every program
// is written against. It stands for the PC's display, keyboard, timer and speaker; a host (see
// host.h) connects it to a real window or to a test harness.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/numbers.h"

namespace console {

// A text is a byte string in code page 437; every byte is a character with a glyph.
using Text = std::string;

enum class LineEnd : std::uint8_t { no, yes };
enum class Shape : std::uint8_t { line, box, filled_box };

// --- Text screen and keyboard -------------------------------------------------------------------

// Mode 0: 80x25 colour text; 8: 640x200 16 colours; 12: 640x480 16 colours. Others stop with
// code 5.
void set_screen_mode(int mode);
void clear_screen();
// Text mode: foreground 0-31 (16-31 blink), background 0-15 (low three bits count).
// Graphics modes: foreground AND 15 is the text and drawing colour.
void set_color(std::optional<int> foreground, std::optional<int> background = std::nullopt);
void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
void print_text(std::string_view text, LineEnd line_end = LineEnd::no);
int read_screen_char(int row, int column);
// Empty when no key waits; one character code; or code 0 followed by the scan code.
Text read_key();
// Blocks for n key strokes; a key without a character gives the single code 0.
Text wait_keys(int n);
// Shows the prompt, reads one edited line and returns the number it holds (0 if none).
double input_number(std::string_view prompt);

// --- Graphics screen ----------------------------------------------------------------------------

void draw_line(double x1, double y1, double x2, double y2, int colour, Shape shape = Shape::line);
void plot_point(double x, double y, int colour);
void draw_circle(double x, double y, double radius, int colour);
void port_out(int port, int value);

// --- Clock, random numbers and program end ------------------------------------------------------

// Seconds since midnight, in steps of one clock tick.
float timer_seconds();
// Waits whole clock ticks (seconds x 18.2065, rounded); ends on a tick edge.
void wait_seconds(double seconds);
// The next pseudo-random number in [0, 1), with 31 significant bits.
double random_number();
void seed_random(float x);
[[noreturn]] void end_program();
[[noreturn]] void error_stop(int code);

// Marks work that takes the given time on the reference PC the programs were made for. Loops
// that have no pacing of their own call it so they run at that PC's speed on any host.
void spend_reference_time(double seconds);

// --- Speaker ------------------------------------------------------------------------------------

// Queues a tone; duration in clock ticks (units of 1/32 tick, at least one). Waits only when the
// queue already holds 32 tones.
void play_tone(int frequency_hz, double duration_ticks);

// --- Direct display access ----------------------------------------------------------------------

void set_register(int number, std::int32_t value);
std::int16_t get_register(int number);
void call_interrupt(int number);
void set_memory_segment(std::int32_t segment);
void poke_byte(std::int32_t offset, int value);
void poke_bytes(std::int32_t offset, std::string_view text);
std::int32_t text_segment(const Text& text);
std::int32_t text_offset(const Text& text);

}  // namespace console
