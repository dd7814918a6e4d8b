// The viewer's main sequence: set up the screen and model once, then one redraw per key stroke.
#include <cstdint>

#include "console/console.h"
#include "wirebox/model.h"
#include "wirebox/model_text.h"
#include "wirebox/projection.h"
#include "wirebox/wirebox.h"

namespace wirebox {

using console::operator""_cp;

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr int kMarkerColour = 9;

// Erases the inside of the frame with one filled rectangle and draws every edge in stored order,
// each with a marker on its second end, then the centre dot. The model is turned beforehand, so
// the picture is blank only while the lines are drawn.
void draw_model(const EdgeTable& t) {
  console::draw_line(1, 1, 638, 478, 0, console::Shape::filled_box);
  for (int i = 1; i <= t.edge_count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const ScreenPoint from = project(t.rx1[n], t.y1[n], t.rz1[n]);
    const ScreenPoint to = project(t.rx2[n], t.y2[n], t.rz2[n]);
    console::draw_line(from.x, from.y, to.x, to.y, edge_colour(i, t.rz1[n], t.rz2[n]));
    console::draw_circle(to.x, to.y, 2, kMarkerColour);
  }
  console::plot_point(kCentreX, kCentreY, 15);
}

// Any key but z, Z and Esc: a hint over the picture, dismissed by the next key whatever it is.
void show_hint() {
  console::locate(2, 3);
  console::print_text("Press [z] and Shift+[Z]"_cp, console::LineEnd::yes);
  console::wait_keys(1);
}

}  // namespace

void run_viewer(std::string_view model_text) {
  console::set_screen_mode(12);
  console::clear_screen();
  DataReader reader(model_text);
  EdgeTable table = load_model(reader);
  console::draw_line(0, 0, 639, 479, 15, console::Shape::box);
  float angle = 0;
  while (true) {
    turn_model(table, angle);
    draw_model(table);
    const auto key = static_cast<std::uint8_t>(console::wait_keys(1)[0]);
    if (key == 'Z') {
      angle = step_angle(angle, Turn::forward);
    } else if (key == 'z') {
      angle = step_angle(angle, Turn::back);
    } else if (key == kEsc) {
      console::set_screen_mode(0);
      console::end_program();
    } else {
      show_hint();
    }
  }
}

void run_wirebox() { run_viewer(kModelText); }

}  // namespace wirebox
