// Terminal colours: how many the terminal says it has, and the escape parameters that select the
// nearest one it can show for a 24-bit colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::term {

enum class ColourDepth : std::uint8_t { direct, palette256, basic16 };

// From the environment a terminal sets: COLORTERM "truecolor" or "24bit" means 24-bit colour
// escapes; a TERM naming 256 colours means the 256-colour palette; anything else the 16 colours.
ColourDepth colour_depth_from(std::string_view colorterm, std::string_view term);

// A colour as the terminal gets it: 0xRRGGBB for direct colour, a palette index otherwise.
// Equal codes look the same, so a changed cell needs rewriting only when its codes change.
std::uint32_t colour_code(std::uint32_t rgb, ColourDepth depth);

// The RGB colour that a code stands for (the exact one for direct colour, the palette's otherwise).
std::uint32_t code_rgb(std::uint32_t code, ColourDepth depth);

// Appends the SGR parameters that select a colour code as foreground or background
// ("38;2;170;0;0", "48;5;124", "31", "104").
void append_colour_parameters(std::uint32_t code, ColourDepth depth, bool background,
                              std::string& out);
// How many bytes append_colour_parameters appends.
int colour_parameters_length(std::uint32_t code, ColourDepth depth, bool background);

}  // namespace host::term
