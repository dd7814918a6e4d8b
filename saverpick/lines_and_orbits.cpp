// Saver 1: a growing horizontal line, a growing vertical line and two stars on ellipses, one
// frame per clock tick.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "saverpick/savers.h"

namespace saverpick {

using console::operator""_cp;

namespace {

struct Cell {
  std::int16_t row;
  std::int16_t column;
};

// Constants of the saver are single-precision values, used in extended-precision arithmetic.
constexpr double kStep = 0.2f;
constexpr double kFullTurn = 6.283185f;
constexpr double kStarBTurn = 6.28f;

// The column radius is twice the row radius. At angle 0.2 the sums are about 23.8 and 35.6, which
// land on row 24, column 36.
Cell star_a(float angle) {
  const double a = angle;
  return {console::to_int16(13 + 11 * std::cos(a)), console::to_int16(40 - 11 * 2 * std::sin(a))};
}

Cell star_b(float angle) {
  // Subtracting the shared angle makes this star circle against star A. At angle 0.2, a is 6.08,
  // giving row 21, column 46.
  const double a = kStarBTurn - static_cast<double>(angle);
  return {console::to_int16(13 + 8 * std::cos(a)), console::to_int16(40 - 8 * 4 * std::sin(a))};
}

void write_at(int row, int column, std::string_view text) {
  console::locate(row, column);
  console::print_text(text);
}

// A random number below 1 gives an integer part of 0 to 24, hence rows 1 to 25.
std::int16_t random_row() {
  return console::to_int16(1 + console::int_part(25 * console::random_number()));
}
std::int16_t random_column() {
  return console::to_int16(1 + console::int_part(80 * console::random_number()));
}

std::string repeated(int count, std::string_view glyph) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += glyph;
  }
  return text;
}

// The caller lowers the phase by 2 before each call, so it stays even and meets the cases below.
// Phases 38 to 2 grow the line, 0 to -6 change its look and -8 erases it: 24 frames a cycle.
void draw_horizontal(std::int16_t& line_row, std::int16_t& line_phase) {
  if (line_phase > 0) {
    console::set_color(7);
    // The line spans columns 1 + phase to 79 - phase, centred on 40: phase 38 gives 39 to 41,
    // phase 2 gives 3 to 77.
    write_at(line_row, 1 + line_phase, repeated(79 - 2 * line_phase, "─"_cp));
    return;
  }
  switch (line_phase) {
    case 0:
    case -2:
      console::set_color(15);
      write_at(line_row, 1, repeated(80, "─"_cp));
      break;
    case -4:
      console::set_color(7);
      write_at(line_row, 1, repeated(80, "-"));
      break;
    case -6:
      console::set_color(8);
      write_at(line_row, 1, repeated(80, "∙"_cp));
      break;
    default:  // -8
      write_at(line_row, 1, repeated(80, " "));
      line_row = random_row();
      // The next call sees 38, the first growing phase.
      line_phase = 40;
      break;
  }
}

void write_column(std::int16_t line_column, std::string_view glyph) {
  for (std::int16_t row = 1; row <= 25; ++row) {
    write_at(row, line_column, glyph);
  }
}

// Phases 13 to 1 add one cell at each end, working outwards from row 13; phase 12 writes rows 12
// and 14. Five more phases follow, so a cycle takes 18 frames.
void draw_vertical(std::int16_t& line_column, std::int16_t& column_phase) {
  if (column_phase > 0) {
    console::set_color(7);
    write_at(column_phase, line_column, "│"_cp);
    write_at(26 - column_phase, line_column, "│"_cp);
    return;
  }
  switch (column_phase) {
    case 0:
    case -1:
      // Rewriting the whole column also fills gaps that the stars or the other line left while it
      // grew.
      console::set_color(15);
      write_column(line_column, "│"_cp);
      break;
    case -2:
      console::set_color(7);
      write_column(line_column, "|");
      break;
    case -3:
      console::set_color(8);
      write_column(line_column, ":");
      break;
    default:  // -4
      write_column(line_column, " ");
      line_column = random_column();
      column_phase = 14;
      break;
  }
}

void move_stars(float& orbit_angle) {
  // The old cells are recomputed from the angle instead of being stored, so both must be erased
  // before the angle changes.
  const Cell old_a = star_a(orbit_angle);
  write_at(old_a.row, old_a.column, " ");
  const Cell old_b = star_b(orbit_angle);
  write_at(old_b.row, old_b.column, " ");
  orbit_angle = console::to_single(orbit_angle + kStep);
  if (orbit_angle > kFullTurn) {
    orbit_angle = console::to_single(orbit_angle - kFullTurn);
  }
  console::set_color(11);
  const Cell new_a = star_a(orbit_angle);
  write_at(new_a.row, new_a.column, "*");
  console::set_color(12);
  const Cell new_b = star_b(orbit_angle);
  write_at(new_b.row, new_b.column, "*");
}

}  // namespace

void lines_and_orbits() {
  std::int16_t line_row = random_row();
  std::int16_t line_phase = 40;
  std::int16_t line_column = random_column();
  std::int16_t column_phase = 14;
  float orbit_angle = 0;
  while (console::read_key().empty()) {
    // Both phases drop before drawing, so the starting values 40 and 14 are never drawn
    // themselves.
    line_phase = static_cast<std::int16_t>(line_phase - 2);
    column_phase = static_cast<std::int16_t>(column_phase - 1);
    draw_horizontal(line_row, line_phase);
    draw_vertical(line_column, column_phase);
    // The stars come last so that they show on top of the lines.
    move_stars(orbit_angle);
    console::wait_seconds(0.05);
  }
}

}  // namespace saverpick
