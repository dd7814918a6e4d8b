// Saver 3 is not built yet; until it is, choosing it returns to the launcher at once.
#include "saverpick/savers.h"

namespace saverpick {

void spinning_spokes() {}

}  // namespace saverpick
