/*
 * Owns the single machine behind the console calls. reset_machine swaps in a fresh one per run,
 * which leaves older references dangling, and gives it the host that next_tick_edge needs. enter
 * counts operations, and error_stop reports that count as the place.
 */
#include "console/detail/machine.h"

#include <cmath>

namespace console {
namespace {
std::unique_ptr<Machine> current = std::make_unique<Machine>();
}  // namespace

Machine& machine() { return *current; }

Machine& enter() {
  ++current->operation_count;
  return *current;
}

void reset_machine(Host& host) {
  current = std::make_unique<Machine>();
  current->host = &host;
  pc::load_standard_colours(current->display);
  const double start = host.start_seconds_since_midnight();
  current->midnight_offset_cycles = static_cast<std::int64_t>(std::floor(start * pc::kPitHz));
  host.attach_display(current->display);
  host.attach(current->keys);
}

int text_rows(const Machine& m) { return screen_geometry(m).rows; }

bool in_graphics(const Machine& m) { return m.mode != ScreenMode::text; }

void present(Machine& m, Presentation presentation) {
  if (m.host != nullptr) {
    m.host->present(m.display, presentation);
  }
}

// Edges count from midnight, not program start, so the offset is added before rounding and removed
// after. A time exactly on an edge gives the following one, a whole tick later.
std::int64_t next_tick_edge(Machine& m) {
  const std::int64_t since_midnight = m.midnight_offset_cycles + m.host->now_cycles();
  return (since_midnight / pc::kCyclesPerTick + 1) * pc::kCyclesPerTick - m.midnight_offset_cycles;
}

}  // namespace console
