// The wire-frame viewer: two joined boxes in 640x480 graphics, turned with z and Z, ended by Esc.
#pragma once

#include <string_view>

namespace wirebox {

// The whole program with its built-in model.
void run_wirebox();

// The same main sequence with another model text, for checking how other models load and show.
void run_viewer(std::string_view model_text);

}  // namespace wirebox
