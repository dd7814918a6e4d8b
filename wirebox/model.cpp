/*
 * Turns a model text into an edge table. The loader asks the reader for the edge count and then
 * for six numbers per edge; the reader cuts out one item at a time and moves its position past it.
 * Each number arrives as a double and is range-checked and rounded before it is stored. The
 * position is the only link between reads, so items must be asked for in the order they stand in
 * the text.
 */
#include "wirebox/model.h"

#include <string_view>

#include "console/console.h"
#include "wirebox/model_text.h"

namespace wirebox {
namespace {

constexpr char kEndMarker = '\x1a';

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The conversion of one item: blanks (and line feeds) only read as 0, anything else needs a digit.
double convert_item(std::string_view item) {
  if (item.find_first_not_of(" \t\n") == std::string_view::npos) {
    return 0;
  }
  const console::NumberReading reading =
      console::read_number(item, console::AmpersandForm::octal_fallback);
  if (!reading.has_digit) {
    console::error_stop(2);
  }
  if (reading.overflow) {
    console::error_stop(6);
  }
  return reading.value;
}

// A value from the model text as a 16-bit integer; one that does not fit is refused rather than
// stored wrongly.
std::int16_t model_value(double value) {
  if (!console::fits_int16(value)) {
    console::error_stop(6);
  }
  return console::to_int16(value);
}

}  // namespace

bool DataReader::at_end_marker() const {
  return position_ >= text_.size() || text_[position_] == kEndMarker;
}

bool DataReader::at_separator() const {
  return text_[position_] == ',' || text_[position_] == '\r';
}

void DataReader::skip_quoted_item() {
  ++position_;  // the opening quote
  while (!at_end_marker() && text_[position_] != '"' && text_[position_] != '\r') {
    ++position_;
  }
  // A comma inside the quotes does not end the item; after the closing quote, whatever precedes
  // the next separator still belongs to it.
  if (!at_end_marker() && text_[position_] == '"') {
    while (!at_end_marker() && !at_separator()) {
      ++position_;
    }
  }
  if (!at_end_marker()) {
    ++position_;  // the comma or carriage return that ends the item
  }
}

double DataReader::read_data_number() {
  if (at_end_marker()) {
    console::error_stop(4);
  }
  while (!at_end_marker() && is_blank(text_[position_])) {
    ++position_;
  }
  if (!at_end_marker() && text_[position_] == '"') {
    skip_quoted_item();
    console::error_stop(2);
  }
  const std::size_t start = position_;
  while (!at_end_marker() && !at_separator()) {
    ++position_;
  }
  std::string_view item = text_.substr(start, position_ - start);
  // An end marker is not consumed, so the next read meets it at once and stops with code 4.
  if (!at_end_marker()) {
    ++position_;
  }
  while (!item.empty() && item.back() == ' ') {
    item.remove_suffix(1);
  }
  ++items_read_;
  return convert_item(item);
}

EdgeTable load_model(DataReader& reader) {
  EdgeTable table;
  table.edge_count = model_value(reader.read_data_number());
  if (table.edge_count < 0) {
    console::error_stop(9);
  }
  // Edges start at index 1, so 32 edges need 33 slots and a count of zero still gives one.
  const auto size = static_cast<std::size_t>(table.edge_count) + 1;
  for (auto* array : {&table.x1, &table.y1, &table.z1, &table.x2, &table.y2, &table.z2, &table.rx1,
                      &table.rz1, &table.rx2, &table.rz2}) {
    array->assign(size, 0);
  }
  for (std::size_t i = 1; i < size; ++i) {
    for (auto* array : {&table.x1, &table.y1, &table.z1, &table.x2, &table.y2, &table.z2}) {
      (*array)[i] = model_value(reader.read_data_number());
    }
  }
  return table;
}

EdgeTable load_model() {
  DataReader reader(kModelText);
  return load_model(reader);
}

}  // namespace wirebox
