// The two editions of the advertisement screen: one code base, one settings record each, fixed
// at build time. They differ only in the title line and in whether colour 2 is redefined.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace promo {

using console::operator""_cp;

struct Edition {
  std::string_view issue_title;    // text row 2 from column 3
  std::string_view edition_title;  // text row 2 from edition_title_column
  std::int16_t edition_title_column;
  bool redefines_colour_2;  // dark green 5, 30, 5 through the colour registers
};

namespace titles {
inline constexpr auto kPromoIssue = "Fendrak #4.50013"_cp;
inline constexpr auto kPromoEdition = "Oxa3.1 Beta Spezial"_cp;
inline constexpr auto kPartyIssue = "Fendrak #4.99973"_cp;
inline constexpr auto kPartyEdition = "Kestrune 2001 Spezial"_cp;
}  // namespace titles

// promo: ends its edition title in column 79 and shows colour 2 as a dark green.
inline constexpr Edition kPromo{titles::kPromoIssue, titles::kPromoEdition, 61, true};
// promofest, the party edition: its title ends in column 78 and colour 2 stays the standard green.
inline constexpr Edition kPromofest{titles::kPartyIssue, titles::kPartyEdition, 58, false};

}  // namespace promo
