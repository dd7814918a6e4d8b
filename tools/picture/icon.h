// What makes an icon out of a picture legible at a few dozen pixels, and the measures that say
// whether it is: how much of it stands out from its background, and how far two icons differ.
#pragma once

#include "pc/render.h"

namespace picture {

// Every pixel becomes the brightest (by luminance) of the side x side square around it, so that
// lines one pixel wide become side pixels wide and keep their colours. Side 1 changes nothing.
pc::Picture thicken(const pc::Picture& source, int side);

// How much of a picture stands out, in per mille of its pixels: those whose luminance (0 to 255)
// is at least 64 away from the median luminance, the picture's background.
int ink_per_mille(const pc::Picture& picture);

// The mean difference of two pictures of the same size, over all pixels and the three channels,
// 0 to 255; -1 when the sizes differ.
int mean_difference(const pc::Picture& a, const pc::Picture& b);

}  // namespace picture
