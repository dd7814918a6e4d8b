// The headless host's picture of a program after a script of keys, as a PPM image on standard
// output: what the web page's canvas must show after the same keys.
//
//   web_reference <program> [--refresh N] [key...]
//
// Keys: text:<characters> types UTF-8 text as code page 437 characters; otherwise a key name
// (Enter, Esc, Backspace, Tab, Shift+Tab, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn,
// Insert, Delete, F1-F12, Ctrl+A to Ctrl+Z). The keys come one every 0.2 s from 1 s on; the program
// runs 3 s past the last.
// --refresh N renders the picture at display refresh N (blink phases: 0, 8, 16, 24 differ).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/web/web_programs.h"
#include "pc/cp437.h"
#include "pc/render.h"

namespace {

std::optional<pc::KeyStroke> named_key(std::string_view name) {
  struct Named {
    std::string_view name;
    pc::KeyStroke key;
  };
  static constexpr Named kKeys[] = {
      {"Enter", pc::char_key(pc::code::kEnter)},
      {"Esc", pc::char_key(pc::code::kEsc)},
      {"Backspace", pc::char_key(pc::code::kBackspace)},
      {"Tab", pc::char_key(pc::code::kTab)},
      {"Shift+Tab", pc::extended_key(15)},
      {"Space", pc::char_key(' ')},
      {"Up", pc::extended_key(pc::scan::kUp)},
      {"Down", pc::extended_key(pc::scan::kDown)},
      {"Left", pc::extended_key(pc::scan::kLeft)},
      {"Right", pc::extended_key(pc::scan::kRight)},
      {"Home", pc::extended_key(pc::scan::kHome)},
      {"End", pc::extended_key(pc::scan::kEnd)},
      {"PgUp", pc::extended_key(pc::scan::kPageUp)},
      {"PgDn", pc::extended_key(pc::scan::kPageDown)},
      {"Insert", pc::extended_key(pc::scan::kInsert)},
      {"Delete", pc::extended_key(pc::scan::kDelete)},
  };
  for (const Named& named : kKeys) {
    if (named.name == name) {
      return named.key;
    }
  }
  if (name.size() == 6 && name.starts_with("Ctrl+") && name[5] >= 'A' && name[5] <= 'Z') {
    return pc::char_key(static_cast<std::uint8_t>(name[5] - 'A' + 1));
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const int number = std::atoi(std::string(name.substr(1)).c_str());
    if (number >= 1 && number <= 12) {
      return pc::extended_key(pc::function_key_scan(number, pc::FunctionKeySet::plain));
    }
  }
  return std::nullopt;
}

int usage(const char* message) {
  std::fprintf(stderr, "web_reference: %s\nusage: web_reference <program> [--refresh N] [key...]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return usage("no program named");
  }
  const host::web::WebProgram* program = host::web::find_web_program(argv[1]);
  if (program == nullptr) {
    return usage("unknown program");
  }
  host::headless::HeadlessHost host;
  std::uint64_t refresh = 0;
  std::int64_t at = pc::kPitHz;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--refresh" && i + 1 < argc) {
      refresh = std::strtoull(argv[++i], nullptr, 10);
      continue;
    }
    std::vector<pc::KeyStroke> strokes;
    if (arg.starts_with("text:")) {
      for (const char c : pc::to_cp437(arg.substr(5))) {
        strokes.push_back(pc::char_key(static_cast<std::uint8_t>(c)));
      }
    } else if (const auto key = named_key(arg)) {
      strokes.push_back(*key);
    } else {
      return usage("unknown key name");
    }
    for (const pc::KeyStroke key : strokes) {
      host.press(key, at);
      at += pc::kPitHz / 5;
    }
  }
  host.time_budget_cycles = at + 3 * pc::kPitHz;
  // An error stop's message goes to standard error, as the window host gives it.
  if (const console::RunResult result = host.run(program->entry); !result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
  }
  const pc::Picture picture = render(host.display(), refresh);
  std::printf("P6\n%d %d\n255\n", picture.width, picture.height);
  for (const std::uint32_t rgb : picture.pixels) {
    const unsigned char bytes[3] = {static_cast<unsigned char>(rgb >> 16),
                                    static_cast<unsigned char>(rgb >> 8),
                                    static_cast<unsigned char>(rgb)};
    std::fwrite(bytes, 1, 3, stdout);
  }
  return 0;
}
