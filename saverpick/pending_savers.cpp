// Savers 3 and 4 are not built yet; until they are, choosing one returns to the launcher at once.
#include "saverpick/savers.h"

namespace saverpick {

void spinning_spokes() {}
void bouncing_comets() {}

}  // namespace saverpick
