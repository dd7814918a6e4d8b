// Bytes from a terminal as the PC's key strokes: sequences, UTF-8, control codes, the Esc timeout.
#include "hosts/terminal/key_parser.h"

#include <gtest/gtest.h>

#include "pc/key_codes.h"

namespace host::term {
namespace {

constexpr std::int64_t kMs = 1'000'000;

std::vector<TerminalInput> parse(std::string_view bytes, std::int64_t later = 0) {
  KeyParser parser;
  std::vector<TerminalInput> out;
  parser.feed(bytes, 0, out);
  if (later > 0) {
    parser.expire(later, out);
  }
  return out;
}

std::vector<pc::KeyStroke> strokes(std::string_view bytes) {
  std::vector<pc::KeyStroke> keys;
  for (const TerminalInput& input : parse(bytes, 1000 * kMs)) {
    EXPECT_EQ(input.kind, TerminalInput::Kind::key);
    keys.push_back(input.key);
  }
  return keys;
}

TEST(KeyParser, SequencesOfXtermVtAndTheLinuxConsoleGiveScanCodes) {
  const struct {
    const char* bytes;
    std::uint8_t scan;
  } cases[] = {
      {"\x1b[A", pc::scan::kUp},
      {"\x1b[B", pc::scan::kDown},
      {"\x1b[C", pc::scan::kRight},
      {"\x1b[D", pc::scan::kLeft},
      {"\x1bOA", pc::scan::kUp},
      {"\x1bOD", pc::scan::kLeft},
      {"\x1b[H", pc::scan::kHome},
      {"\x1b[F", pc::scan::kEnd},
      {"\x1bOH", pc::scan::kHome},
      {"\x1bOF", pc::scan::kEnd},
      {"\x1b[1~", pc::scan::kHome},
      {"\x1b[4~", pc::scan::kEnd},
      {"\x1b[7~", pc::scan::kHome},
      {"\x1b[8~", pc::scan::kEnd},
      {"\x1b[2~", pc::scan::kInsert},
      {"\x1b[3~", pc::scan::kDelete},
      {"\x1b[5~", pc::scan::kPageUp},
      {"\x1b[6~", pc::scan::kPageDown},
      {"\x1bOP", 59},
      {"\x1bOS", 62},
      {"\x1b[11~", 59},
      {"\x1b[15~", 63},
      {"\x1b[17~", 64},
      {"\x1b[21~", 68},
      {"\x1b[23~", pc::scan::kF11},
      {"\x1b[24~", pc::scan::kF12},
      {"\x1b[[A", 59},
      {"\x1b[[E", 63},
      {"\x1b[1;5C", pc::scan::kRight},
      {"\x1b[1;2P", 84},
      {"\x1b[15;5~", 98},
      {"\x1b[24;3~", 140},
      {"\x1b[Z", 15},
      {"\x1b"
       "x",
       45},
      {"\x1bQ", 16},
      {"\x1b"
       "1",
       120},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strokes(c.bytes), std::vector<pc::KeyStroke>{pc::extended_key(c.scan)})
        << c.bytes + 1;
  }
}

TEST(KeyParser, TextAndControlBytesGiveThePcCodes) {
  EXPECT_EQ(strokes("a\xc3\xa4"
                    "3"),
            (std::vector<pc::KeyStroke>{pc::char_key('a'), pc::char_key(0x84), pc::char_key('3')}));
  EXPECT_EQ(
      strokes("\xc3\x9f\xc2\xb0\xe2\x94\x80"),  // ß ° ─
      (std::vector<pc::KeyStroke>{pc::char_key(0xE1), pc::char_key(0xF8), pc::char_key(0xC4)}));
  EXPECT_EQ(strokes("\x03\x01\x1a\r\t\x7f\x08"),
            (std::vector<pc::KeyStroke>{pc::char_key(3), pc::char_key(1), pc::char_key(26),
                                        pc::char_key(13), pc::char_key(9), pc::char_key(8),
                                        pc::char_key(8)}));
  EXPECT_EQ(strokes("\xe2\x82\xac"
                    "b\x80"),
            std::vector<pc::KeyStroke>{pc::char_key('b')})
      << "the euro sign has no glyph, a stray continuation byte is dropped";
}

// Malformed UTF-8 gives no key, as its U+FFFD is none, and never swallows the byte after it: a
// control byte or an Esc there keeps its meaning.
TEST(KeyParser, MalformedUtf8GivesNothingAndKeepsTheByteAfterIt) {
  struct Case {
    std::string_view bytes;
    std::vector<pc::KeyStroke> keys;
  };
  const Case cases[] = {
      {"\xc3$", {pc::char_key('$')}},
      {"\xc0\x80"
       "a",
       {pc::char_key('a')}},  // overlong NUL
      {"\xe0\x80\xb1", {}},   // overlong '1'
      {"\xed\xa0\x80"
       "b",
       {pc::char_key('b')}},     // a surrogate
      {"\xf4\x90\x80\x80", {}},  // past U+10FFFF
      {"\xf0\x9f\x98", {}},      // cut off
      {"\xe2\x94"
       "\xc3\xa4",
       {pc::char_key(0x84)}},  // cut off by a new lead
      {"\xf5\xff\xc1\xbf", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strokes(c.bytes), c.keys) << ::testing::PrintToString(std::string(c.bytes));
  }
  // E0 80 9D is no 0x1D: the quit key comes only from its own byte.
  EXPECT_TRUE(parse("\xe0\x80\x9d").empty());
  const std::vector<TerminalInput> quit = parse("\xc3\x1d");
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0].host_key, TerminalHostKey::quit);
  EXPECT_EQ(strokes("\xe2\x1b[A"), std::vector<pc::KeyStroke>{pc::extended_key(pc::scan::kUp)});
}

TEST(KeyParser, EscAloneIsTheEscKeyOnceTheTimeoutPasses) {
  KeyParser parser;
  std::vector<TerminalInput> out;
  parser.feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(parser.deadline(), KeyParser::kEscTimeoutNanos);
  parser.expire(KeyParser::kEscTimeoutNanos - 1, out);
  EXPECT_TRUE(out.empty());
  parser.expire(KeyParser::kEscTimeoutNanos, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, pc::char_key(27));
  EXPECT_EQ(parser.deadline(), -1);

  // A sequence split between two reads within the timeout is still one key.
  out.clear();
  parser.feed("\x1b[", 100 * kMs, out);
  parser.feed("6~", 101 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, pc::extended_key(pc::scan::kPageDown));

  // Esc twice, then a key after the timeout: two Escs and the key.
  EXPECT_EQ(strokes("\x1b\x1b"), (std::vector<pc::KeyStroke>{pc::char_key(27), pc::char_key(27)}));
  out.clear();
  parser.feed("\x1b", 200 * kMs, out);
  parser.feed("[", 300 * kMs, out);  // too late to belong to the Esc
  parser.expire(400 * kMs, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, pc::char_key(27));
  EXPECT_EQ(out[1].key, pc::char_key('['));

  // Split UTF-8 is joined.
  out.clear();
  parser.feed("\xc3", 500 * kMs, out);
  parser.feed("\xb6", 500 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, pc::char_key(0x94));  // ö
}

TEST(KeyParser, HostKeysAndTerminalRepliesAreNotKeys) {
  const auto inputs = parse("\x1d\x1c\x1e\x1b[?62;4;22c\x1b_Gi=31;OK\x1b\\q\x1b[?1;2c\x1b[I");
  ASSERT_EQ(inputs.size(), 7u);
  EXPECT_EQ(inputs[0].host_key, TerminalHostKey::quit);
  EXPECT_EQ(inputs[1].host_key, TerminalHostKey::pause);
  EXPECT_EQ(inputs[2].host_key, TerminalHostKey::mute);
  EXPECT_EQ(inputs[3].kind, TerminalInput::Kind::device_attributes);
  EXPECT_EQ(inputs[3].text, "62;4;22");
  EXPECT_EQ(inputs[4].kind, TerminalInput::Kind::graphics_reply);
  EXPECT_EQ(inputs[4].text, "i=31;OK");
  EXPECT_EQ(inputs[5].key, pc::char_key('q'));
  EXPECT_EQ(inputs[6].text, "1;2");
  // An unknown sequence is dropped whole, and what follows is read as usual.
  EXPECT_EQ(strokes("\x1b[99;9Xk"), std::vector<pc::KeyStroke>{pc::char_key('k')});
}

TEST(KeyParser, StatusWindowAndNameRepliesComeOutAsSuch) {
  using Kind = TerminalInput::Kind;
  const auto inputs = parse("\x1b[0n\x1b[4;764;1084t\x1b[6;17;9tz");
  ASSERT_EQ(inputs.size(), 4u);
  EXPECT_EQ(inputs[0].kind, Kind::status_report);
  EXPECT_EQ(inputs[1].kind, Kind::window_report);
  EXPECT_EQ(inputs[1].text, "4;764;1084");
  EXPECT_EQ(inputs[2].text, "6;17;9");
  EXPECT_EQ(inputs[3].key, pc::char_key('z'));
  // The terminal's name only while replies are expected; else Esc P is Alt+P, as typed.
  KeyParser parser;
  std::vector<TerminalInput> out;
  parser.expect_replies(true);
  parser.feed("\x1bP>|XTerm(379)\x1b\\", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::terminal_name);
  EXPECT_EQ(out[0].text, "XTerm(379)");
  EXPECT_EQ(strokes("\x1bP"), std::vector<pc::KeyStroke>{pc::extended_key(25)});
}

TEST(KeyParser, TheSuspendByteIsAHostKeyOnlyWhenGivenOne) {
  KeyParser parser(0x1A);
  std::vector<TerminalInput> out;
  parser.feed("a\x1a\x1b\x1a", 0, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].key, pc::char_key('a'));
  EXPECT_EQ(out[1].kind, TerminalInput::Kind::host_key);
  EXPECT_EQ(out[1].host_key, TerminalHostKey::suspend);
  // After an Esc the byte still suspends, and the Esc is the key.
  EXPECT_EQ(out[2].key, pc::char_key(pc::code::kEsc));
  EXPECT_EQ(out[3].host_key, TerminalHostKey::suspend);
  // Without a suspend byte, Ctrl+Z reaches the program (see TextAndControlBytesGiveThePcCodes),
  // and Esc can never be one.
  KeyParser esc(0x1B);
  out.clear();
  esc.feed("\x1b[A", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, pc::extended_key(pc::scan::kUp));
}

}  // namespace
}  // namespace host::term
