#include "hosts/terminal/key_parser.h"

#include <charconv>

#include "pc/cp437.h"
#include "pc/key_codes.h"

namespace host::term {
namespace {

// A string sequence (a graphics reply) that never ends is given up after this long, so that a
// stray start byte cannot swallow the keyboard.
constexpr std::int64_t kStringTimeoutNanos = 500'000'000;
constexpr std::size_t kLongestString = 4096;

// The PC's scan codes of the letters, which Alt+letter reports with code 0.
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

TerminalInput key(pc::KeyStroke stroke) { return {TerminalInput::Kind::key, stroke, {}, {}}; }
TerminalInput host(TerminalHostKey which) { return {TerminalInput::Kind::host_key, {}, which, {}}; }

// The numbers of a sequence's parameters ("1;5" gives 1 and 5); missing ones are 0.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> result;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    int value = 0;
    std::from_chars(parameters.data() + start, parameters.data() + end, value);
    result.push_back(value);
    start = end + 1;
  }
  return result;
}

// The function key set of an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4); on the PC
// Alt wins over Ctrl over Shift.
pc::FunctionKeySet key_set(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if ((bits & 2) != 0) {
    return pc::FunctionKeySet::alt;
  }
  if ((bits & 4) != 0) {
    return pc::FunctionKeySet::ctrl;
  }
  if ((bits & 1) != 0) {
    return pc::FunctionKeySet::shift;
  }
  return pc::FunctionKeySet::plain;
}

// The scan code of a cursor-block key or F1-F4 by the final letter of its sequence, or 0.
std::uint8_t letter_scan(char final, int modifier) {
  switch (final) {
    case 'A':
      return pc::scan::kUp;
    case 'B':
      return pc::scan::kDown;
    case 'C':
      return pc::scan::kRight;
    case 'D':
      return pc::scan::kLeft;
    case 'H':
      return pc::scan::kHome;
    case 'F':
      return pc::scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return pc::function_key_scan(final - 'P' + 1, key_set(modifier));
    default:
      return 0;
  }
}

// The scan code of "\e[<n>~" (VT and xterm numbering), or 0.
std::uint8_t tilde_scan(int n, int modifier) {
  switch (n) {
    case 1:
    case 7:
      return pc::scan::kHome;
    case 2:
      return pc::scan::kInsert;
    case 3:
      return pc::scan::kDelete;
    case 4:
    case 8:
      return pc::scan::kEnd;
    case 5:
      return pc::scan::kPageUp;
    case 6:
      return pc::scan::kPageDown;
    default:
      break;
  }
  // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
  constexpr int kFirst[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int f = 0; f < 12; ++f) {
    if (kFirst[f] == n) {
      return pc::function_key_scan(f + 1, key_set(modifier));
    }
  }
  return 0;
}

}  // namespace

void KeyParser::feed(std::string_view bytes, std::int64_t now, std::vector<TerminalInput>& out) {
  expire(now, out);
  now_ = now;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::ground:
        ground_byte(byte, out);
        break;
      case State::escape:
        escape_byte(byte, out);
        break;
      case State::csi:
        csi_byte(byte, out);
        break;
      case State::csi_bracket:
        state_ = State::ground;
        if (byte >= 'A' && byte <= 'E') {  // the Linux console's F1-F5
          out.push_back(key(
              pc::extended_key(pc::function_key_scan(byte - 'A' + 1, pc::FunctionKeySet::plain))));
        }
        break;
      case State::ss3:
        ss3_byte(byte, out);
        break;
      case State::string:
        if (byte == 0x1B) {
          state_ = State::string_escape;
        } else if (byte == 0x07) {
          finish_csi('\0', out);
        } else if (sequence_.size() < kLongestString) {
          sequence_ += c;
        }
        break;
      case State::string_escape:
        // ESC \ ends the string; anything else after ESC ends it too.
        finish_csi('\0', out);
        if (byte != '\\') {
          ground_byte(byte, out);
        }
        break;
    }
  }
}

void KeyParser::ground_byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  if (utf8_.pending() && utf8_byte(byte, out)) {
    return;
  }
  if (byte == suspend_byte_ && byte != 0x1B) {
    out.push_back(host(TerminalHostKey::suspend));
    return;
  }
  switch (byte) {
    case 0x1B:
      state_ = State::escape;
      escape_at_ = now_;
      return;
    case kQuitByte:
      out.push_back(host(TerminalHostKey::quit));
      return;
    case kPauseByte:
      out.push_back(host(TerminalHostKey::pause));
      return;
    case kMuteByte:
      out.push_back(host(TerminalHostKey::mute));
      return;
    case 0x7F:  // what terminals send for Backspace
      out.push_back(key(pc::char_key(pc::code::kBackspace)));
      return;
    case 0x00:  // Ctrl+@ (Ctrl+2), which the PC reports as code 0 and scan code 3
      out.push_back(key(pc::extended_key(3)));
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    out.push_back(key(pc::char_key(byte)));
  } else {
    utf8_byte(byte, out);
  }
}

// Takes a byte of UTF-8 text; false when it broke off the sequence before it and was not taken
// (it starts afresh). Ill-formed bytes give nothing: U+FFFD is no key of the PC.
bool KeyParser::utf8_byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  switch (utf8_.feed(byte)) {
    case pc::Utf8Decoder::Step::done:
      if (const int cp437 = pc::cp437_byte(utf8_.code_point()); cp437 > 0) {
        out.push_back(key(pc::char_key(static_cast<std::uint8_t>(cp437))));
      }
      return true;
    case pc::Utf8Decoder::Step::invalid_before:
      return false;
    case pc::Utf8Decoder::Step::more:
    case pc::Utf8Decoder::Step::invalid:
      return true;
  }
  return true;
}

void KeyParser::escape_byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  sequence_.clear();
  switch (byte) {
    case '[':
      state_ = State::csi;
      return;
    case 'O':
      state_ = State::ss3;
      return;
    case '_':
      state_ = State::string;
      return;
    case 'P':
      if (expect_replies_) {
        state_ = State::string;
        return;
      }
      break;
    case 0x1B:  // Esc pressed twice: the first one is the key, the second may start a sequence
      out.push_back(key(pc::char_key(pc::code::kEsc)));
      escape_at_ = now_;
      return;
    default:
      break;
  }
  state_ = State::ground;
  // Alt+letter and Alt+digit, as terminals send them (Esc first), give the PC's Alt codes.
  const int lower = byte | 0x20;
  if (lower >= 'a' && lower <= 'z') {
    out.push_back(key(pc::extended_key(kLetterScan[lower - 'a'])));
  } else if (byte >= '1' && byte <= '9') {
    out.push_back(key(pc::extended_key(static_cast<std::uint8_t>(120 + byte - '1'))));
  } else if (byte == '0') {
    out.push_back(key(pc::extended_key(129)));
  } else {
    out.push_back(key(pc::char_key(pc::code::kEsc)));
    ground_byte(byte, out);
  }
}

void KeyParser::csi_byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  if (byte == '[' && sequence_.empty()) {
    state_ = State::csi_bracket;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
    if (sequence_.size() < kLongestString) {
      sequence_ += static_cast<char>(byte);
    }
    return;
  }
  state_ = State::ground;
  if (byte >= 0x40 && byte <= 0x7E) {
    finish_csi(static_cast<char>(byte), out);
  }
  // Anything else breaks the sequence, which is dropped.
}

void KeyParser::finish_csi(char final, std::vector<TerminalInput>& out) {
  const std::string parameters = sequence_;
  sequence_.clear();
  state_ = State::ground;
  if (final == '\0') {  // the end of a string sequence: graphics replies start with G
    if (!parameters.empty() && parameters[0] == 'G') {
      out.push_back({TerminalInput::Kind::graphics_reply, {}, {}, parameters.substr(1)});
    } else if (parameters.starts_with(">|")) {
      out.push_back({TerminalInput::Kind::terminal_name, {}, {}, parameters.substr(2)});
    }
    return;
  }
  if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
    out.push_back({TerminalInput::Kind::device_attributes, {}, {}, parameters.substr(1)});
    return;
  }
  if (final == 'n' && parameters == "0") {
    out.push_back({TerminalInput::Kind::status_report, {}, {}, {}});
    return;
  }
  if (final == 't') {
    out.push_back({TerminalInput::Kind::window_report, {}, {}, parameters});
    return;
  }
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) {
    return;  // private sequences ("\e[?..", "\e[>..") are no keys
  }
  const std::vector<int> n = numbers(parameters);
  if (final == '~') {
    if (const std::uint8_t s = tilde_scan(n[0], n.size() > 1 ? n[1] : 1); s != 0) {
      out.push_back(key(pc::extended_key(s)));
    }
  } else if (final == 'Z') {  // Shift+Tab
    out.push_back(key(pc::extended_key(15)));
  } else if (const std::uint8_t s = letter_scan(final, n.size() > 1 ? n[1] : 1); s != 0) {
    out.push_back(key(pc::extended_key(s)));
  }
}

void KeyParser::ss3_byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  state_ = State::ground;
  if (byte == 'M') {  // the keypad's Enter
    out.push_back(key(pc::char_key(pc::code::kEnter)));
  } else if (const std::uint8_t s = letter_scan(static_cast<char>(byte), 1); s != 0) {
    out.push_back(key(pc::extended_key(s)));
  }
}

void KeyParser::expire(std::int64_t now, std::vector<TerminalInput>& out) {
  const std::int64_t due = deadline();
  if (due < 0 || now < due) {
    return;
  }
  if (state_ == State::escape) {
    out.push_back(key(pc::char_key(pc::code::kEsc)));
  } else if ((state_ == State::csi && sequence_.empty()) || state_ == State::ss3) {
    // Esc and one more key typed quickly: both count, as the keys they are.
    out.push_back(key(pc::char_key(pc::code::kEsc)));
    out.push_back(key(pc::char_key(state_ == State::csi ? '[' : 'O')));
  }
  state_ = State::ground;
  sequence_.clear();
}

std::int64_t KeyParser::deadline() const {
  switch (state_) {
    case State::ground:
      return -1;
    case State::string:
    case State::string_escape:
      return escape_at_ + kStringTimeoutNanos;
    default:
      return escape_at_ + kEscTimeoutNanos;
  }
}

}  // namespace host::term
