// Key scripts: typed text, named keys, waits, and the errors that name what is wrong.
#include "hosts/headless/key_script.h"

#include <gtest/gtest.h>

#include "pc/key_codes.h"

namespace host::headless {

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// ScriptedKey and not in the unnamed one below. The int conversions make the key's code and scan
// print as numbers, not as raw characters.
void PrintTo(const ScriptedKey& k, std::ostream* out) {
  *out << "{" << int{k.key.code} << "," << int{k.key.scan} << " at " << k.at_cycles << "}";
}

namespace {

struct ScriptCase {
  const char* script;
  std::vector<ScriptedKey> keys;
};

TEST(KeyScript, TextNamedKeysAndWaits) {
  // One second in cycles. Waits add up, so after 1.5 s and 2 s ESC is due at 3.5 s, written s * 35
  // / 10 with the product first, since 35 / 10 alone would truncate to 3.
  const std::int64_t s = pc::kPitHz;
  // Names match in either letter case, as {pgup} and {f10} show. In the case with the umlaut, a
  // doubled opening brace types one brace and the closing brace left over types itself. The empty
  // script is valid and gives no keys.
  const std::vector<ScriptCase> cases = {
      {"4{Enter}", {{0, pc::char_key('4')}, {0, pc::char_key(13)}}},
      {"{wait 1.5}a{wait 2}{ESC}",
       {{pc::seconds_to_cycles(1.5), pc::char_key('a')}, {s * 35 / 10, pc::char_key(27)}}},
      {"{PgDn}{pgup}{Right}{Home}{End}{Del}{Ins}",
       {{0, pc::extended_key(pc::scan::kPageDown)},
        {0, pc::extended_key(pc::scan::kPageUp)},
        {0, pc::extended_key(pc::scan::kRight)},
        {0, pc::extended_key(pc::scan::kHome)},
        {0, pc::extended_key(pc::scan::kEnd)},
        {0, pc::extended_key(pc::scan::kDelete)},
        {0, pc::extended_key(pc::scan::kInsert)}}},
      {"{F1}{f10}{F12}{Ctrl+c}{Tab}{Backspace}{Space}",
       {{0, pc::extended_key(59)},
        {0, pc::extended_key(68)},
        {0, pc::extended_key(134)},
        {0, pc::char_key(3)},
        {0, pc::char_key(9)},
        {0, pc::char_key(8)},
        {0, pc::char_key(' ')}}},
      {"ä°{{}",
       {{0, pc::char_key(0x84)},
        {0, pc::char_key(0xF8)},
        {0, pc::char_key('{')},
        {0, pc::char_key('}')}}},
      {"", {}},
  };
  // The error is checked beside the keys, because a refused script with no keys would otherwise
  // pass for the empty one.
  for (const ScriptCase& c : cases) {
    const KeyScript script = parse_key_script(c.script);
    EXPECT_EQ(script.error, "") << c.script;
    EXPECT_EQ(script.keys, c.keys) << c.script;
  }
}

TEST(KeyScript, ErrorsNameWhatIsWrong) {
  // Byte positions count from 1 and name the byte that starts the bad sequence: after the letter
  // a, 0xC0 is byte 2. The euro sign is well-formed UTF-8, so it gets a different message from the
  // malformed bytes.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"4{Entr}", "unknown key name {Entr}"},
      {"{F13}", "unknown key name {F13}"},
      {"{Ctrl+1}", "unknown key name {Ctrl+1}"},
      {"{wait}", "unknown key name {wait}"},
      {"{wait soon}", "bad time in {wait soon}"},
      {"{wait -1}", "bad time in {wait -1}"},
      {"{wait 100000}", "bad time in {wait 100000}"},
      // A control byte in what the message quotes shows as '?': the message stays one line.
      {"{En\ner}", "unknown key name {En?er}"},
      {"{wait 1\r}", "bad time in {wait 1?}"},
      {"ab{Enter", "unclosed {"},
      {"x€", "'€' is no character"},
      // Malformed UTF-8 is refused, and never takes the byte after it.
      {"\xC3$", "malformed UTF-8 at byte 1 (0xC3)"},
      {"a\xC0\x80", "malformed UTF-8 at byte 2 (0xC0)"},
      {"\xE0\x80\x9D", "malformed UTF-8 at byte 1 (0xE0)"},
      {"\xED\xA0\x80", "malformed UTF-8 at byte 1 (0xED)"},      // a surrogate
      {"\xF4\x90\x80\x80", "malformed UTF-8 at byte 1 (0xF4)"},  // past U+10FFFF
      {"\xC3", "malformed UTF-8 at byte 1 (0xC3)"},
      {"\x84", "malformed UTF-8 at byte 1 (0x84)"},
  };
  for (const auto& [script, error] : cases) {
    const std::string message = parse_key_script(script).error;
    // Searching for the fragment leaves the parser free to put more text around it.
    EXPECT_NE(message.find(error), std::string::npos) << script << ": " << message;
  }
}

}  // namespace
}  // namespace host::headless
