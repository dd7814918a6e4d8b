// The display ports: the colour registers' write index (0x3C8) and data (0x3C9).
#include "console/console.h"
#include "console/detail/machine.h"

namespace console {

namespace {
constexpr int kDacWriteIndex = 0x3C8;
constexpr int kDacData = 0x3C9;
}  // namespace

// A write to 0x3C8 selects a register and starts at its red part; every third write to 0x3C9
// completes the register and moves on to the next one, as the VGA does. The display shows each
// colour number through its register, so the change is visible at once.
void port_out(int port, int value) {
  Machine& m = enter();
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  if (port == kDacWriteIndex) {
    m.dac_write_index = byte;
    m.dac_write_component = 0;
    return;
  }
  if (port != kDacData) {
    return;
  }
  pc::Rgb6& reg = m.display.dac[m.dac_write_index];
  const auto level = static_cast<std::uint8_t>(byte & 63);
  switch (m.dac_write_component) {
    case 0:
      reg.red = level;
      break;
    case 1:
      reg.green = level;
      break;
    default:
      reg.blue = level;
      break;
  }
  if (++m.dac_write_component == 3) {
    m.dac_write_component = 0;
    ++m.dac_write_index;
  }
}

}  // namespace console
