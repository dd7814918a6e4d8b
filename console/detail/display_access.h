// The PC's memory as the poke operations and the video BIOS see it: 20-bit addresses, where the
// 64 KiB from segment A000h are the 256-colour display memory and the rest a plain memory.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/detail/machine.h"

namespace console {

inline constexpr std::uint32_t kAddressSpace = 1u << 20;

// segment x 16 + offset, wrapping at 1 MiB as the 8086 does.
constexpr std::uint32_t linear_address(std::int64_t segment, std::int64_t offset) {
  return static_cast<std::uint32_t>((segment * 16 + offset) & (kAddressSpace - 1));
}

std::uint8_t read_memory(Machine& m, std::uint32_t address);
void write_memory(Machine& m, std::uint32_t address, std::uint8_t value);

}  // namespace console
