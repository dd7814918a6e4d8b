// The console layer: the screen, keyboard, clock, speaker and number services that every program
// is written against. It stands for the PC's display, keyboard, timer and speaker; a host (see
// host.h) connects it to a real window or to a test harness.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/cp437.h"
#include "pc/key_codes.h"
#include "pc/number_reader.h"
#include "pc/numbers.h"
#include "pc/timing.h"

namespace console {

// The PC's key codes, number rules and code page, which the programs use as they are.
namespace code = pc::code;
namespace scan = pc::scan;
using pc::AmpersandForm;
using pc::digit_value;
using pc::fits_int16;
using pc::from_cp437;
using pc::int_part;
using pc::kPitHz;
using pc::NumberReading;
using pc::operator""_cp;
using pc::read_number;
using pc::round_half_even;
using pc::store_int16;
using pc::to_cp437;
using pc::to_int16;
using pc::to_single;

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
// Whether a key text from read_key is the key without a character that has this scan code.
inline bool is_extended_key(std::string_view key, std::uint8_t scan_code) {
  return key.size() == 2 && key[0] == '\0' && static_cast<std::uint8_t>(key[1]) == scan_code;
}
// Blocks for n key strokes; a key without a character gives the single code 0.
Text wait_keys(int n);
// Shows the prompt, reads one edited line and returns the number it holds (0 if none) as a
// single-precision real. It never stops the program: a decimal beyond the single range gives the
// largest finite single of its sign, a "&" number beyond the 16-bit word gives -1 (&HFFFF).
float input_number(std::string_view prompt);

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
// Integer division: both operands rounded to 16-bit integers first, quotient truncated toward
// zero (-2 div 5 is 0). Operands that do not fit stop with code 6, a zero divisor with code 11.
std::int16_t int_divide(double dividend, double divisor);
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

// The register block of call_interrupt, by the numbers set_register and get_register take.
enum Register : int { kFlags = 0, kAx, kBx, kCx, kDx, kSi, kDi, kBp, kDs, kEs };
// The video BIOS's interrupt, and the segment of the 256-colour display memory.
inline constexpr int kVideoBiosInterrupt = 0x10;
inline constexpr std::int32_t kDisplaySegment = 0xA000;

void set_register(int number, std::int32_t value);
std::int16_t get_register(int number);
void call_interrupt(int number);
void set_memory_segment(std::int32_t segment);
void poke_byte(std::int32_t offset, int value);
void poke_bytes(std::int32_t offset, std::string_view text);
std::int32_t text_segment(const Text& text);
std::int32_t text_offset(const Text& text);

}  // namespace console
