#include "tests/web/probe.h"

#include <cstdio>

#include "console/console.h"

namespace web_probe {

using console::operator""_cp;

namespace {

// The tone of the key s: 288 tone units, half a second.
constexpr double kToneTicks = 9;

void print_key(const console::Text& key) {
  char hex[8];
  for (std::size_t i = 0; i < key.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02x%s", static_cast<unsigned char>(key[i]),
                  i + 1 < key.size() ? "." : " ");
    console::print_text(hex);
  }
}

}  // namespace

void run_probe() {
  console::set_color(14, 1);
  console::print_text("web probe: x first stops with error 5, Esc ends; keys:"_cp,
                      console::LineEnd::yes);
  console::set_color(7, 0);
  // The first key is read by a blocking wait (which gives only the character code), so that the
  // place of the error stop, the count of console operations, is the same on every host.
  console::Text key = console::wait_keys(1);
  if (key == "x") {
    console::error_stop(5);
  }
  while (key != "\x1b") {
    if (!key.empty()) {
      print_key(key);
    }
    if (key == "s") {
      console::play_tone(1000, kToneTicks);
    }
    key = console::read_key();
  }
  console::end_program();
}

}  // namespace web_probe
