// The programs a web module holds, by name; the build generates the table from the program list.
#pragma once

#include <span>
#include <string_view>

namespace host::web {

struct WebProgram {
  std::string_view name;
  void (*entry)();
};

std::span<const WebProgram> web_programs();

inline const WebProgram* find_web_program(std::string_view name) {
  for (const WebProgram& program : web_programs()) {
    if (program.name == name) {
      return &program;
    }
  }
  return nullptr;
}

}  // namespace host::web
