// Scripted keys meet the 15-stroke keyboard buffer: a script loses none and keeps its pauses,
// while a test of a person typing ahead still sees the PC's lost strokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/key_script.h"
#include "testing/console_state.h"

namespace host::headless {
namespace {

struct Read {
  std::string keys;              // every stroke read, in order
  std::vector<std::int64_t> at;  // when each was read
  console::RunResult result;
};

// Runs a reader that sleeps `first_sleep` seconds, then reads one stroke every `pace` seconds
// (blocking when none waits) until it reads X.
Read read_script(std::string_view script, HeadlessHost::FullBuffer full_buffer, double first_sleep,
                 double pace) {
  HeadlessHost host;
  host.full_buffer = full_buffer;
  const KeyScript parsed = parse_key_script(script);
  EXPECT_EQ(parsed.error, "");
  for (const ScriptedKey& key : parsed.keys) {
    host.press(key.key, key.at_cycles);
  }
  Read read;
  read.result = host.run([&] {
    console::wait_seconds(first_sleep);
    while (read.keys.empty() || read.keys.back() != 'X') {
      read.keys += console::wait_keys(1);
      read.at.push_back(host.now());
      console::wait_seconds(pace);
    }
  });
  return read;
}

const std::string kForty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

TEST(ScriptedKeys, AFullBufferHoldsStrokesBackInOrderAndTheirPauseStaysAPause) {
  const Read read =
      read_script(kForty + "{wait 3}X", HeadlessHost::FullBuffer::stroke_waits, 0, 0.1);
  EXPECT_TRUE(read.result.ended);
  EXPECT_EQ(read.keys, kForty + "X");
  EXPECT_EQ(::testing::console_keys().dropped(), 0u);
  // The 40th stroke went in when the 25th was read and made room; X comes 3 s after it, not 3 s
  // after the start, when 14 strokes still waited.
  ASSERT_EQ(read.at.size(), 41u);
  EXPECT_EQ(read.at[40], read.at[24] + pc::seconds_to_cycles(3));
}

TEST(ScriptedKeys, AStrokeHeldBackGoesInTheMomentOneIsRead) {
  // Twenty polls in a row, with nothing between them that could give the host a turn.
  HeadlessHost host;
  host.type(kForty.substr(0, 20));
  std::string polled;
  host.run([&] {
    for (int i = 0; i < 20; ++i) {
      polled += console::read_key();
    }
  });
  EXPECT_EQ(polled, kForty.substr(0, 20));
}

TEST(ScriptedKeys, AStrokeWhoseTimeCameDuringASleepHadRoomFromThenOn) {
  // b's time comes while the reader sleeps; nothing holds it back, so c comes 5 s after b's own
  // time and not 5 s after the reader woke.
  const Read read =
      read_script("a{wait 1}b{wait 5}X", HeadlessHost::FullBuffer::stroke_waits, 3, 0);
  EXPECT_EQ(read.keys, "abX");
  ASSERT_EQ(read.at.size(), 3u);
  EXPECT_EQ(read.at[2], pc::seconds_to_cycles(6));
}

TEST(ScriptedKeys, TypingAheadLosesWhatTheBufferCannotHold) {
  const Read read =
      read_script(kForty + "{wait 3}X", HeadlessHost::FullBuffer::stroke_lost, 0, 0.1);
  EXPECT_EQ(read.keys, kForty.substr(0, pc::KeyBuffer::kCapacity) + "X");
  EXPECT_EQ(::testing::console_keys().dropped(), 40u - pc::KeyBuffer::kCapacity);
  ASSERT_EQ(read.at.size(), 16u);
  EXPECT_EQ(read.at[15], pc::seconds_to_cycles(3));
}

}  // namespace
}  // namespace host::headless
