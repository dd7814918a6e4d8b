// The codes the PC keyboard reports: the character codes of the keys that type control
// characters, and the scan codes of the keys without a character (which arrive as code 0
// followed by the scan code).
#pragma once

#include <cstdint>

namespace pc {

namespace code {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
}  // namespace code

namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

// Which of the four sets a function key reports in: the PC has one for the plain key and one
// each with Shift, Ctrl and Alt held (Alt wins over Ctrl over Shift).
enum class FunctionKeySet : std::uint8_t { plain, shift, ctrl, alt };

// The scan code of function key F<number> (1-12) in a set: F1-F10 from 59, 84, 94 and 104,
// F11 and F12 from 133, 135, 137 and 139.
constexpr std::uint8_t function_key_scan(int number, FunctionKeySet set) {
  const int s = static_cast<int>(set);
  if (number <= 10) {
    constexpr int kFirst[] = {59, 84, 94, 104};
    return static_cast<std::uint8_t>(kFirst[s] + number - 1);
  }
  constexpr int kFirst[] = {133, 135, 137, 139};
  return static_cast<std::uint8_t>(kFirst[s] + number - 11);
}

}  // namespace pc
