// Which 24 of the text screen's 25 rows a terminal of 24 rows shows, so that nothing a program
// writes stays out of sight: the view takes in the cursor's row at once while the cursor shows
// (what is typed is always in view), and otherwise moves to a row written out of sight once the
// row it would hide has been still for a second, or longer the more often the view moved so
// lately (doubled for each such move in the last minute, at most 16 seconds). A program that
// writes all over the screen (lines, a star field) thus keeps a steady view, or soon settles; one
// that writes at the bottom (output that scrolls, a comet bouncing on the floor) is followed
// there, and back up when it writes at the top.
#pragma once

#include <array>
#include <cstdint>

#include "pc/display.h"

namespace host::term {

class TextView {
 public:
  static constexpr int kRows = pc::kTextRows - 1;
  static constexpr std::int64_t kStillNanos = 1'000'000'000;
  static constexpr std::int64_t kLatelyNanos = 60 * kStillNanos;
  static constexpr int kMostDoublings = 4;

  // Looks at the display's text screen at now (nanoseconds on any monotonic clock) and returns
  // the first row shown, 0 (rows 1-24) or 1 (rows 2-25).
  int follow(const pc::Display& display, std::int64_t now_nanos);
  int top() const { return top_; }
  // When the view may move without a new look at the screen (follow must be called then), or -1.
  std::int64_t deadline() const;

 private:
  using Row = std::array<pc::Cell, pc::kTextColumns>;
  static bool take_row(const pc::Display& display, int row, Row& seen);
  // How long the row a move would hide must have been still, at now.
  std::int64_t still_needed(std::int64_t now) const;

  bool looked_ = false;
  Row first_{};  // rows 1 and 25 as last looked at
  Row last_{};
  std::int64_t first_changed_ = 0;
  std::int64_t last_changed_ = 0;
  std::int64_t looked_at_ = 0;
  bool unseen_ = false;  // the row out of view changed since the view last moved
  bool cursor_shown_ = false;
  int top_ = 0;
  // When the view last moved to follow writing, the latest first.
  std::array<std::int64_t, kMostDoublings> moves_{};
  int move_count_ = 0;
};

}  // namespace host::term
