// The advertisement screen: the framed layout in 640x200, three pages of colour-escape text
// turned with the paging keys, the animation at one frame per clock tick, and Esc to leave.
#pragma once

#include <cstdint>
#include <string_view>

#include "promo/edition.h"

namespace promo {

// Writes one colour register through the VGA's DAC ports: the low byte of index to the write
// index port, then the low bytes of red, green and blue (0-63) to the data port.
void set_dac_colour(const std::int16_t& index, const std::int16_t& red, const std::int16_t& green,
                    const std::int16_t& blue);

// The first entry of the page a key leads to; unknown keys keep the page.
std::int16_t page_after_key(std::string_view key_text, std::int16_t page_top,
                            std::int16_t last_index);

// The main sequence of an edition; it ends the program.
void run_edition(const Edition& edition);
void run_promo();
void run_promofest();

}  // namespace promo
