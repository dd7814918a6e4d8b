// A tiny program for checking the window and terminal hosts from outside: it shows a line, then
// writes every key stroke it reads to standard output as hex bytes ("00 48" for Up, "84" for ä).
// "x" stops it with error code 5 (the message stays on the screen until a key), Esc ends it
// normally. --gif-clips makes Ctrl+F7 record an animated GIF, whose exact colours a check can
// read, instead of a video.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "hosts/sdl/run_in_window.h"
#include "hosts/terminal/run_in_terminal.h"

namespace {

using console::operator""_cp;

void probe() {
  console::set_color(14, 1);
  console::print_text("host probe: keys go to standard output"_cp, console::LineEnd::yes);
  while (true) {
    const console::Text key = console::read_key();
    if (key.empty()) {
      continue;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
      std::printf(i == 0 ? "%02x" : " %02x", static_cast<unsigned char>(key[i]));
    }
    std::printf("\n");
    std::fflush(stdout);
    if (key == "x") {
      console::error_stop(5);
    }
    if (key == "\x1b") {
      console::end_program();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--terminal") == 0) {
    return host::term::run_in_terminal("e2e_host_probe", probe, nullptr);
  }
  host::RealTimeOptions options;
  options.captures.video_gif = argc == 2 && std::strcmp(argv[1], "--gif-clips") == 0;
  return host::sdl::run_in_window("e2e_host_probe", probe, options);
}
