// Speaker tones. The tone queue is not built yet: nothing is ever queued, so there is nothing to
// drain at the end of a program.
#include "console/machine.h"

namespace console {

void drain_tones(Machine&) {}

}  // namespace console
