/*
 * Picks which 24 of the 25 text rows show by watching just the top and bottom rows. Each follow
 * compares both with the copies from the look before and notes when they changed; then a shown
 * cursor decides, or else the time deadline works out from those notes.
 */
#include "hosts/terminal/text_view.h"

#include <algorithm>

namespace host::term {

bool TextView::take_row(const pc::Display& display, int row, Row& seen) {
  const auto begin = display.cells.begin() + row * pc::kTextColumns;
  const bool changed = !std::equal(seen.begin(), seen.end(), begin);
  std::copy(begin, begin + pc::kTextColumns, seen.begin());
  return changed;
}

int TextView::follow(const pc::Display& display, std::int64_t now) {
  const bool first_changed = take_row(display, 0, first_);
  const bool last_changed = take_row(display, pc::kTextRows - 1, last_);
  looked_at_ = now;
  // The first look compares with blank copies, so a difference proves no write: it just starts
  // both clocks.
  if (!looked_) {
    looked_ = true;
    first_changed_ = last_changed_ = now;
  } else {
    if (first_changed) {
      first_changed_ = now;
    }
    if (last_changed) {
      last_changed_ = now;
    }
    unseen_ = unseen_ || (top_ == 0 ? last_changed : first_changed);
  }
  cursor_shown_ = display.cursor_visible;
  int wanted = top_;
  if (cursor_shown_) {
    if (display.cursor_row == pc::kTextRows - 1) {
      wanted = 1;
    } else if (display.cursor_row == 0) {
      wanted = 0;
    }
  } else if (unseen_ && now >= deadline()) {
    wanted = 1 - top_;
    // The oldest move drops off the end. Moves made for the cursor are not recorded, so they
    // lengthen no wait.
    std::copy_backward(moves_.begin(), moves_.end() - 1, moves_.end());
    moves_[0] = now;
    move_count_ = std::min(move_count_ + 1, kMostDoublings);
  }
  if (wanted != top_) {
    top_ = wanted;
    unseen_ = false;
  }
  return top_;
}

std::int64_t TextView::still_needed(std::int64_t now) const {
  int lately = 0;
  // The latest move comes first, so counting stops at the first old one; two recent moves give 1 s
  // << 2 = 4 s.
  while (lately < move_count_ && now - moves_[static_cast<std::size_t>(lately)] < kLatelyNanos) {
    ++lately;
  }
  return kStillNanos << lately;
}

std::int64_t TextView::deadline() const {
  if (!unseen_ || cursor_shown_) {
    return -1;
  }
  // The row the move would hide must have been still for a while; the moves that lengthen the
  // while are those of the minute before the last look.
  return (top_ == 0 ? first_changed_ : last_changed_) + still_needed(looked_at_);
}

}  // namespace host::term
