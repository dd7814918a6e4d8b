// The terminal's key parser on arbitrary bytes, as a terminal or an SSH connection may send them:
// fed in one piece, one byte at a time, or cut at any points with pieces arriving within the Esc
// timeout, it gives the same inputs; every key it gives is a stroke the PC's keyboard makes; a
// host key comes only from its byte, and a host byte outside a sequence is always its host key;
// it never gives more inputs than bytes, and once the timeouts have passed nothing waits.
//
// The input's first byte picks the suspend byte (none, or a control byte), the second the cuts;
// the rest is what the terminal sends.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/pc_key_model.h"
#include "hosts/terminal/key_parser.h"

namespace {

using host::term::KeyParser;
using host::term::TerminalHostKey;
using host::term::TerminalInput;
using pc::KeyStroke;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kLater = 3'600'000 * kMs;

std::vector<host::term::TerminalInput> in_one_piece(int suspend, std::string_view bytes) {
  host::term::KeyParser parser(suspend);
  std::vector<host::term::TerminalInput> out;
  parser.feed(bytes, 0, out);
  parser.expire(kLater, out);
  FUZZ_CHECK(parser.deadline() == -1);
  return out;
}

// Pieces cut where the xorshift stream seeded by cuts says, arriving one millisecond apart, at
// most 32 of them: all within the Esc timeout of the first.
std::vector<host::term::TerminalInput> in_pieces(int suspend, std::uint8_t cuts,
                                                 std::string_view bytes) {
  host::term::KeyParser parser(suspend);
  std::vector<host::term::TerminalInput> out;
  std::uint32_t state = 0x9E3779B9u ^ cuts;
  std::int64_t now = 0;
  int pieces = 0;
  while (!bytes.empty()) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    std::size_t length = state % (bytes.size() + 1);
    if (++pieces == 32) {
      length = bytes.size();
    }
    parser.feed(bytes.substr(0, length), now, out);
    bytes.remove_prefix(length);
    now += kMs;
  }
  parser.expire(kLater, out);
  FUZZ_CHECK(parser.deadline() == -1);
  return out;
}

std::vector<host::term::TerminalInput> byte_by_byte(int suspend, std::string_view bytes) {
  host::term::KeyParser parser(suspend);
  std::vector<host::term::TerminalInput> out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    parser.feed(bytes.substr(i, 1), 0, out);
  }
  parser.expire(kLater, out);
  return out;
}

std::size_t count(std::string_view bytes, int byte) {
  std::size_t n = 0;
  for (const char c : bytes) {
    n += static_cast<std::uint8_t>(c) == byte ? 1 : 0;
  }
  return n;
}

std::size_t host_key_count(const std::vector<host::term::TerminalInput>& inputs,
                           host::term::TerminalHostKey which) {
  std::size_t n = 0;
  for (const host::term::TerminalInput& input : inputs) {
    n += input.kind == host::term::TerminalInput::Kind::host_key && input.host_key == which ? 1 : 0;
  }
  return n;
}

// The bytes that give a host key: its own, unless it is the suspend byte, which wins.
std::size_t host_bytes(std::string_view bytes, int byte, int suspend) {
  return byte == suspend ? 0 : count(bytes, byte);
}

void check_inputs(const std::vector<host::term::TerminalInput>& inputs, int suspend,
                  std::string_view bytes) {
  FUZZ_CHECK(inputs.size() <= bytes.size());
  for (const host::term::TerminalInput& input : inputs) {
    switch (input.kind) {
      case host::term::TerminalInput::Kind::key:
        if (input.key.code != 0) {
          FUZZ_CHECK(input.key.scan == 0);
        } else {
          FUZZ_CHECK(pc_extended_scan(input.key.scan));
        }
        break;
      case host::term::TerminalInput::Kind::host_key:
        FUZZ_CHECK(input.host_key == host::term::TerminalHostKey::quit ||
                   input.host_key == host::term::TerminalHostKey::pause ||
                   input.host_key == host::term::TerminalHostKey::mute ||
                   input.host_key == host::term::TerminalHostKey::suspend);
        break;
      case host::term::TerminalInput::Kind::device_attributes:
      case host::term::TerminalInput::Kind::graphics_reply:
      case host::term::TerminalInput::Kind::window_report:
      case host::term::TerminalInput::Kind::terminal_name:
        FUZZ_CHECK(input.text.size() < bytes.size());
        break;
      case host::term::TerminalInput::Kind::status_report:
        FUZZ_CHECK(input.text.empty());
        break;
    }
  }
  // A host key comes only from its byte (inside a sequence the byte is no key at all).
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::quit) <=
             host_bytes(bytes, 0x1D, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::pause) <=
             host_bytes(bytes, 0x1C, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::mute) <=
             host_bytes(bytes, 0x1E, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::suspend) <=
             (suspend < 0 ? 0 : count(bytes, suspend)));
}

// Bytes below 0x80 without an Esc: each one is one input, and each host byte is its host key,
// never a key for the program.
void check_plain_bytes(const std::vector<host::term::TerminalInput>& inputs, int suspend,
                       std::string_view bytes) {
  for (const char c : bytes) {
    if (c == 0x1B || static_cast<std::uint8_t>(c) >= 0x80) {
      return;
    }
  }
  FUZZ_CHECK(inputs.size() == bytes.size());
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::quit) ==
             host_bytes(bytes, 0x1D, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::pause) ==
             host_bytes(bytes, 0x1C, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::mute) ==
             host_bytes(bytes, 0x1E, suspend));
  FUZZ_CHECK(host_key_count(inputs, host::term::TerminalHostKey::suspend) ==
             (suspend < 0 ? 0 : count(bytes, suspend)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // 0 and Esc leave the suspend byte out, as the host does for them.
  const int suspend = data[0] % 32 == 0 || data[0] % 32 == 0x1B ? -1 : data[0] % 32;
  const std::uint8_t cuts = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<host::term::TerminalInput> whole = in_one_piece(suspend, bytes);
  check_inputs(whole, suspend, bytes);
  check_plain_bytes(whole, suspend, bytes);
  FUZZ_CHECK(in_pieces(suspend, cuts, bytes) == whole);
  FUZZ_CHECK(byte_by_byte(suspend, bytes) == whole);
  return 0;
}
