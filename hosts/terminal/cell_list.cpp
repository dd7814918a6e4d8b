#include "hosts/terminal/cell_list.h"

#include <algorithm>

namespace host::term {
namespace {

std::size_t slot_of(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
}

}  // namespace

void CellList::sort(std::vector<int>& places, int list) {
  const std::size_t size = entries.size();
  std::size_t slots = 16;
  while (slots < 2 * size) {
    slots *= 2;
  }
  slot_keys.assign(slots, 0);
  slot_ranges.assign(slots, {0, 0});
  groups.resize(size);
  // Each key's count first (in its range's second), then where its cells go.
  for (std::size_t e = 0; e < size; ++e) {
    const std::uint64_t key = entries[e].first;
    std::size_t slot = slot_of(key, slots);
    while (slot_ranges[slot].second != 0 && slot_keys[slot] != key) {
      slot = (slot + 1) & (slots - 1);
    }
    slot_keys[slot] = key;
    ++slot_ranges[slot].second;
    groups[e] = static_cast<int>(slot);
  }
  int start = 0;
  for (std::pair<int, int>& range : slot_ranges) {
    if (range.second != 0) {
      range = {start, start + range.second};
      start = range.second;
    }
  }
  // Filled from the back, so that each key's cells stay in reading order.
  cells.resize(size);
  for (std::size_t e = size; e-- > 0;) {
    const int place = --slot_ranges[static_cast<std::size_t>(groups[e])].second;
    cells[static_cast<std::size_t>(place)] = entries[e].second;
    places[static_cast<std::size_t>(entries[e].second) * 4 + static_cast<std::size_t>(list)] =
        place;
  }
  // (the ends went down to the starts of the next keys' ranges: back up by their counts)
  for (std::size_t e = 0; e < size; ++e) {
    ++slot_ranges[static_cast<std::size_t>(groups[e])].second;
  }
  next.resize(size + 1);
  for (std::size_t p = 0; p <= size; ++p) {
    next[p] = static_cast<int>(p);
  }
}

int CellList::first_unwritten(int place) {
  // The places of written cells point further on; the path is shortened as it is followed.
  while (next[static_cast<std::size_t>(place)] != place) {
    int& link = next[static_cast<std::size_t>(place)];
    link = next[static_cast<std::size_t>(link)];
    place = link;
  }
  return place;
}

std::pair<int, int> CellList::range(std::uint64_t key) const {
  const std::size_t slots = slot_keys.size();
  for (std::size_t slot = slot_of(key, slots);; slot = (slot + 1) & (slots - 1)) {
    const std::pair<int, int>& found = slot_ranges[slot];
    if (found.first == found.second || slot_keys[slot] == key) {
      return found;
    }
  }
}

int CellList::first_from(int begin, int end, int from) {
  if (begin >= end) {
    return -1;
  }
  const auto at = std::lower_bound(cells.begin() + begin, cells.begin() + end, from);
  int place = first_unwritten(static_cast<int>(at - cells.begin()));
  if (place >= end) {
    place = first_unwritten(begin);
  }
  return place < end ? cells[static_cast<std::size_t>(place)] : -1;
}

}  // namespace host::term
