// The programs by name, for the stand-in headless runner; the table is generated from the build's
// program list.
#pragma once

#include <span>
#include <string_view>

namespace console {

struct ProgramEntry {
  std::string_view name;
  void (*run)();
};

extern const std::span<const ProgramEntry> kProgramTable;

}  // namespace console
