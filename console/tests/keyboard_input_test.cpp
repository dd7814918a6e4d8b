// Reading keys and the line editor of input_number.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/console.h"
#include "console/detail/machine.h"
#include "hosts/headless/headless_host.h"
#include "testing/screen.h"

namespace console {
namespace {

TEST(Keyboard, ReadKeyGivesOneStrokeAtATimeInOrder) {
  host::headless::HeadlessHost host;
  host.press(pc::extended_key(pc::scan::kUp));
  host.type("a\x1b");
  host.run([] {
    EXPECT_EQ(read_key(), std::string("\0\x48", 2));
    EXPECT_EQ(read_key(), "a");
    EXPECT_EQ(read_key(), "\x1b");
    EXPECT_EQ(read_key(), "");
  });
}

TEST(Keyboard, WaitKeysDropsScanCodesAndBlocksUntilStrokesCome) {
  host::headless::HeadlessHost host;
  host.press(pc::extended_key(pc::scan::kUp), 5 * pc::kCyclesPerTick);
  host.type("xy", 9 * pc::kCyclesPerTick);
  host.run([] {
    EXPECT_EQ(wait_keys(1), std::string(1, '\0'));
    EXPECT_EQ(wait_keys(2), "xy");
    EXPECT_EQ(wait_keys(0), "");
  });
  EXPECT_EQ(host.now(), 9 * pc::kCyclesPerTick);
}

// Types the keys, one every 1/16 tick (more of them at once would overflow the keyboard buffer),
// then Enter.
void type_line(host::headless::HeadlessHost& host, const std::vector<pc::KeyStroke>& keys) {
  constexpr std::int64_t kSpacing = pc::kCyclesPerTick / 16;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host.press(keys[i], static_cast<std::int64_t>(i) * kSpacing);
  }
  host.press(pc::char_key(13), static_cast<std::int64_t>(keys.size()) * kSpacing);
}

// Types the line and reads one number; returns what input_number gave.
double typed_number(const std::vector<pc::KeyStroke>& keys) {
  host::headless::HeadlessHost host;
  type_line(host, keys);
  double value = -12345;
  host.run([&value] { value = input_number("? "); });
  return value;
}

std::vector<pc::KeyStroke> chars(std::string_view text) {
  std::vector<pc::KeyStroke> keys;
  for (const char c : text) {
    keys.push_back(pc::char_key(static_cast<std::uint8_t>(c)));
  }
  return keys;
}

TEST(InputNumber, ReadsTheNumberFormsOfATypedLine) {
  const struct {
    const char* typed;
    float value;
  } cases[] = {
      {"  12abc", 12}, {"&HFF", 255},   {"&hff", 255},    {"1E2", 100},   {"-3.5", -3.5},
      {"", 0},         {"abc", 0},      {"+7", 7},        {".5", 0.5},    {"\t 3", 3},
      {"&O17", 15},    {"&q17", 15},    {"&B101", 5},     {"1.5D1", 15},  {"2e-1", 0.2f},
      {"1E", 1},       {"1,2", 1},      {"&H", 0},        {"&17", 0},     {"&HFFFF", -1},
      {"- 5", 0},      {"1.2.3", 1.2f}, {"40000", 40000}, {"0.5e+1x", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_number(chars(c.typed)), c.value) << '"' << c.typed << '"';
  }
}

TEST(InputNumber, TheAnswerIsASingleRealStoredByTheNumberModel) {
  const struct {
    const char* typed;
    float value;
    std::int16_t stored;  // into a 16-bit variable that held 99
  } cases[] = {
      {"3.49999999", 3.5f, 4},
      {"2.50000001", 2.5f, 2},
      {"-2.50000001", -2.5f, -2},
      {"0.1", 0.1f, 0},
      {"32767.4", 32767.4f, 32767},
      {"40000", 40000, 99},  // beyond 16 bits: the variable keeps its value
      {"3.4028235E38", std::numeric_limits<float>::max(), 99},
      {"1E-50", 0, 0},
      {"&H8000", -32768, -32768},
  };
  for (const auto& c : cases) {
    host::headless::HeadlessHost host;
    type_line(host, chars(c.typed));
    float value = -12345;
    std::int16_t variable = 99;
    host.run([&] {
      value = input_number("? ");
      pc::store_int16(variable, value);
    });
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(variable, c.stored) << c.typed;
  }
}

// A typed answer never stops the program: a decimal beyond the single range reads as the largest
// finite single of its sign, a "&" number beyond the 16-bit word as the largest word, &HFFFF (-1),
// however many digits it has and whatever its low bits are.
TEST(InputNumber, NumbersBeyondTheSingleRangeOrTheWordReadAsTheLargestOfTheirKind) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const struct {
    std::string typed;
    float value;
  } cases[] = {
      {"3.4028235E38", kMax},
      {"3.4028236E38", kMax},
      {"-3.4028236E38", -kMax},
      // Half a unit above the largest single, which rounds to infinity.
      {"3.40282356779733661637539395458142568448E38", kMax},
      {"1E39", kMax},
      {"-1E39", -kMax},
      {"1D400", kMax},
      {"-1e999", -kMax},
      {"1" + std::string(253, '0'), kMax},
      {"&HFFFF", -1},
      {"&H10000", -1},
      {"&H10001", -1},
      {"&H0000010003", -1},
      {"&HFFFFFFFF", -1},
      {"&H123456789ABCDEF", -1},
      {"&O200000", -1},
      {"&O200003x", -1},
      {"&B10000000000000001", -1},
  };
  for (const auto& c : cases) {
    host::headless::HeadlessHost host;
    type_line(host, chars(c.typed));
    float value = 0;
    bool returned = false;
    const RunResult result = host.run([&] {
      value = input_number("? ");
      returned = true;
    });
    EXPECT_TRUE(returned) << c.typed;
    EXPECT_EQ(result.exit_code, 0) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }
}

TEST(InputNumber, BackspaceLeftAndEscEditTheLine) {
  auto keys = chars("12");
  keys.push_back(pc::char_key(8));
  keys.push_back(pc::char_key('3'));
  keys.push_back(pc::extended_key(pc::scan::kLeft));
  keys.push_back(pc::char_key('4'));
  EXPECT_EQ(typed_number(keys), 14);

  keys = chars("99");
  keys.push_back(pc::char_key(27));
  keys.push_back(pc::char_key('5'));
  EXPECT_EQ(typed_number(keys), 5);

  keys = {pc::char_key(8)};  // backspace on an empty line does nothing
  keys.push_back(pc::char_key('6'));
  EXPECT_EQ(typed_number(keys), 6);
}

TEST(InputNumber, KeepsAtMost255Characters) {
  // 255 characters that read as 1; the two keys after them would make it 199.
  const std::string typed = std::string(254, '0') + "1";
  EXPECT_EQ(typed_number(chars(typed + "99")), 1);
}

TEST(InputNumber, EchoesAfterThePromptShowsTheCursorOnlyWhileReading) {
  host::headless::HeadlessHost host;
  host.type("4x");
  host.press(pc::char_key(8));
  host.press(pc::char_key(13), 3 * pc::kCyclesPerTick);
  bool cursor_seen = false;
  host.on_wait = [&cursor_seen](const pc::Display& d, std::int64_t) {
    cursor_seen = cursor_seen || d.cursor_visible;
  };
  host.run([] {
    locate(3, 1);
    input_number("Zahl: ");
    EXPECT_FALSE(machine().display.cursor_visible);
    EXPECT_EQ(machine().cursor_row, 4);
    EXPECT_EQ(machine().cursor_column, 1);
  });
  EXPECT_TRUE(cursor_seen);
  EXPECT_EQ(testing::row_text(host.display(), 3).substr(0, 9), "Zahl: 4  ");
}

}  // namespace
}  // namespace console
