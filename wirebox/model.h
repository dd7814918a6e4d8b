// The edge table of the wire-frame viewer and the reader that fills it from a model text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wirebox {

// Reads the items of a model text one after another. Commas and carriage returns end items;
// the end-of-data byte 0x1A (or the end of the text) is never read past.
class DataReader {
 public:
  explicit DataReader(std::string_view text) : text_(text) {}

  // The next item, converted to a number. Stops the program with code 4 at the end of the data,
  // with code 2 for a quoted item or one without a digit, and with code 6 for a "&" number
  // beyond the 16-bit word.
  double read_data_number();

  std::size_t position() const { return position_; }
  int items_read() const { return items_read_; }

 private:
  bool at_end_marker() const;
  bool at_separator() const;
  void skip_quoted_item();

  std::string_view text_;
  std::size_t position_ = 0;
  int items_read_ = 0;
};

// Edge i (from 1) lives at index i of every array; index 0 is never used. The model arrays hold
// the end points as stored; the turned arrays hold x and depth after the current turn.
struct EdgeTable {
  std::int16_t edge_count = 0;
  std::vector<std::int16_t> x1, y1, z1, x2, y2, z2;
  std::vector<std::int16_t> rx1, rz1, rx2, rz2;
};

// Reads the edge count and six values per edge. A negative count stops the program with code 9,
// a value that a 16-bit integer cannot hold with code 6.
EdgeTable load_model(DataReader& reader);

// Loads the built-in model.
EdgeTable load_model();

}  // namespace wirebox
