// The changed cells of a frame listed by colours, for the screen writer's choice of the next cell
// to write.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace host::term {

// A frame's changed cells (their numbers in reading order) sorted by a key of their colours,
// then in reading order, and looked up by key; written cells are skipped over. The screen writer
// finds in these the next cell that the colours in force fit.
struct CellList {
  std::vector<std::pair<std::uint64_t, int>> entries;  // (key, cell), filled in reading order
  std::vector<int> cells;                              // by key, each key's in reading order
  std::vector<int> next;  // per place: the first place from there whose cell is unwritten
  // The places [first, second) of each key, hashed (open addressing, a power of two slots;
  // an empty range is a free slot).
  std::vector<std::uint64_t> slot_keys;
  std::vector<std::pair<int, int>> slot_ranges;
  std::vector<int> groups;  // per entry: its slot, while the list is made
  // Orders the entries into cells by key (counting, no sort), noting each cell's place at
  // places[cell * 4 + list].
  void sort(std::vector<int>& places, int list);
  int first_unwritten(int place);
  // The places [first, second) of the cells with a key.
  std::pair<int, int> range(std::uint64_t key) const;
  // The first unwritten cell of the places [begin, end) at or after cell `from` in reading
  // order, else the first unwritten one there; -1 for none.
  int first_from(int begin, int end, int from);
};

}  // namespace host::term
