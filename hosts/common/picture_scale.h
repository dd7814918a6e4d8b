// A whole picture scaled to another size by exact area weights, at once rather than in the parts a
// change touches: for pictures made once (the documentation's 4:3 views, icons).
#pragma once

#include "pc/render.h"

namespace host {

// Every output pixel is the mean of the picture area it covers, each picture pixel weighted by how
// much of it falls inside, on both axes and whether enlarging or shrinking (exact_area_axis). The
// sums are exact in integers and rounded once, so the same picture gives the same bytes on every
// machine.
pc::Picture scale_exact_area(const pc::Picture& picture, int width, int height);

}  // namespace host
