// The register block, the memory segment, the poke operations and the addresses of texts.
#include "console/detail/display_access.h"

#include <algorithm>

#include "console/console.h"

namespace console {
namespace {

constexpr std::uint32_t kDisplayStart = linear_address(kDisplaySegment, 0);
constexpr std::uint32_t kDisplayEnd = kDisplayStart + 65536;
constexpr std::int64_t kSegmentSize = 65536;
// Where the console keeps texts whose address a program asks for; an arbitrary free segment
// well below display memory.
constexpr std::int32_t kTextSegment = 0x5000;

std::uint8_t* memory_cell(Machine& m, std::uint32_t address) {
  if (address >= kDisplayStart && address < kDisplayEnd) {
    m.display.mark_vga(address - kDisplayStart, 1);  // it may be written through the pointer
    return &m.display.vga_memory[address - kDisplayStart];
  }
  if (m.memory.empty()) {
    m.memory.assign(kAddressSpace, 0);
  }
  return &m.memory[address];
}

// A register or segment word: the low 16 bits of -65536 to 65535, anything else overflows.
std::uint16_t to_word(std::int32_t value) {
  if (value < -65536 || value > 65535) {
    error_stop(6);
  }
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

// The offset of a text in the text segment. Each distinct text gets its own place, and every
// call copies the text there again, so the bytes at the address are the text's even if the
// program poked into the segment meanwhile. When the segment is full it starts again from its
// beginning: only the addresses asked for since stay valid, which is all a program needs for the
// call that follows.
std::uint16_t place_text(Machine& m, const Text& text) {
  auto found = m.text_offsets.find(text);
  if (found == m.text_offsets.end()) {
    if (m.text_area_end + static_cast<std::int64_t>(text.size()) > kSegmentSize) {
      m.text_offsets.clear();
      m.text_area_end = 0;
    }
    found = m.text_offsets.emplace(text, static_cast<std::uint16_t>(m.text_area_end)).first;
    m.text_area_end += static_cast<std::int32_t>(text.size());
  }
  const std::uint16_t offset = found->second;
  for (std::size_t i = 0; i < text.size(); ++i) {
    write_memory(m, linear_address(kTextSegment, offset + static_cast<std::int64_t>(i)),
                 static_cast<std::uint8_t>(text[i]));
  }
  return offset;
}

}  // namespace

std::uint8_t read_memory(Machine& m, std::uint32_t address) { return *memory_cell(m, address); }

void write_memory(Machine& m, std::uint32_t address, std::uint8_t value) {
  *memory_cell(m, address) = value;
}

void set_register(int number, std::int32_t value) {
  Machine& m = enter();
  if (number < 1 || number > 9) {
    error_stop(5);
  }
  m.registers[static_cast<std::size_t>(number)] = to_word(value);
}

std::int16_t get_register(int number) {
  Machine& m = enter();
  if (number < 0 || number > 9) {
    error_stop(5);
  }
  return static_cast<std::int16_t>(m.registers[static_cast<std::size_t>(number)]);
}

void set_memory_segment(std::int32_t segment) {
  Machine& m = enter();
  m.memory_segment = to_word(segment);
}

void poke_byte(std::int32_t offset, int value) {
  Machine& m = enter();
  if (offset < 0 || value < 0 || value > 255) {
    error_stop(5);
  }
  // An offset past 65535 reaches beyond the segment (segment + offset / 16, offset mod 16),
  // which is the same linear address.
  write_memory(m, linear_address(m.memory_segment, offset), static_cast<std::uint8_t>(value));
}

void poke_bytes(std::int32_t offset, std::string_view text) {
  Machine& m = enter();
  if (text.empty()) {
    return;
  }
  if (offset < 0 || offset + static_cast<std::int64_t>(text.size()) > kSegmentSize) {
    error_stop(5);
  }
  const std::uint32_t start = linear_address(m.memory_segment, offset);
  if (start >= kDisplayStart && start + text.size() <= kDisplayEnd) {
    std::copy(text.begin(), text.end(), m.display.vga_memory.begin() + (start - kDisplayStart));
    m.display.mark_vga(start - kDisplayStart, text.size());
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    write_memory(m, linear_address(m.memory_segment, offset + static_cast<std::int64_t>(i)),
                 static_cast<std::uint8_t>(text[i]));
  }
}

std::int32_t text_segment(const Text& text) {
  Machine& m = enter();
  place_text(m, text);
  return kTextSegment;
}

std::int32_t text_offset(const Text& text) {
  Machine& m = enter();
  return place_text(m, text);
}

}  // namespace console
