// The keyboard as a terminal sends it, turned into the PC's key strokes: the escape sequences of
// xterm-like, VT and Linux console terminals for the cursor block and F1-F12 become code 0 plus
// the PC's scan code, UTF-8 text becomes code page 437 bytes (ä gives 0x84), control bytes are
// the PC's Ctrl+letter codes, and a few control bytes that the programs never need are the host's
// own keys (the terminal's suspend key among them, when the host is given one). An Esc alone is
// told apart from the start of a sequence by a short timeout. Replies of the terminal to the host's
// questions (device attributes, graphics) come out as such.
//
// Fed bytes and the time from outside; it never reads a clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard_buffer.h"
#include "pc/utf8.h"

namespace host::term {

enum class TerminalHostKey : std::uint8_t { quit, pause, mute, suspend };

// The host's keys: Ctrl+] (also Ctrl+5) quits, Ctrl+\ (Ctrl+4) pauses, Ctrl+^ (Ctrl+6) mutes.
inline constexpr std::uint8_t kQuitByte = 0x1D;
inline constexpr std::uint8_t kPauseByte = 0x1C;
inline constexpr std::uint8_t kMuteByte = 0x1E;

struct TerminalInput {
  // Replies: device_attributes ("\e[?...c"), graphics_reply ("\e_G...\e\\"), status_report
  // ("\e[0n", the answer to a status request), window_report ("\e[4;H;Wt" and the like, its
  // parameters "4;H;W"), terminal_name ("\eP>|name\e\\", only while replies are expected).
  enum class Kind : std::uint8_t {
    key,
    host_key,
    device_attributes,
    graphics_reply,
    status_report,
    window_report,
    terminal_name
  };
  Kind kind = Kind::key;
  pc::KeyStroke key;           // kind key
  TerminalHostKey host_key{};  // kind host_key
  std::string text;            // the reply's parameters, for the replies
  friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

class KeyParser {
 public:
  // suspend_byte: the control byte (1-31, not Esc) that is the host's suspend key, or -1 for
  // none, when it reaches the program as the key it is.
  explicit KeyParser(int suspend_byte = -1) : suspend_byte_(suspend_byte) {}

  // How long an Esc waits for the rest of a sequence before it counts as the Esc key. Terminals
  // send a sequence in one write, so its bytes arrive together even over a network.
  static constexpr std::int64_t kEscTimeoutNanos = 40'000'000;

  // While replies to the host's questions are expected (at start), Esc P begins a device control
  // string (a terminal's name) rather than being Alt+P.
  void expect_replies(bool expect) { expect_replies_ = expect; }

  // Takes bytes that arrived at now (nanoseconds on any monotonic clock); appends what they
  // complete.
  void feed(std::string_view bytes, std::int64_t now_nanos, std::vector<TerminalInput>& out);
  // Ends a sequence that waits past its timeout (a lone Esc becomes the Esc key).
  void expire(std::int64_t now_nanos, std::vector<TerminalInput>& out);
  // When expire must be called next, or -1 when nothing waits.
  std::int64_t deadline() const;

 private:
  enum class State : std::uint8_t { ground, escape, csi, csi_bracket, ss3, string, string_escape };
  void ground_byte(std::uint8_t byte, std::vector<TerminalInput>& out);
  void escape_byte(std::uint8_t byte, std::vector<TerminalInput>& out);
  void csi_byte(std::uint8_t byte, std::vector<TerminalInput>& out);
  void finish_csi(char final, std::vector<TerminalInput>& out);
  void ss3_byte(std::uint8_t byte, std::vector<TerminalInput>& out);
  bool utf8_byte(std::uint8_t byte, std::vector<TerminalInput>& out);

  int suspend_byte_;
  bool expect_replies_ = false;
  State state_ = State::ground;
  std::int64_t now_ = 0;
  std::int64_t escape_at_ = 0;  // when the sequence being read began
  std::string sequence_;        // parameters of the sequence being read
  pc::Utf8Decoder utf8_;
};

}  // namespace host::term
