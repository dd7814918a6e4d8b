// The keyboard buffer's bound: 15 strokes wait at most, later ones are lost and counted.
#include "pc/keyboard_buffer.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(KeyBuffer, HoldsFifteenStrokesAndLosesTheRest) {
  KeyBuffer keys;
  for (int i = 0; i < 10'000; ++i) {
    const bool taken = keys.push(char_key(static_cast<std::uint8_t>('a' + i % 26)));
    ASSERT_EQ(taken, i < 15) << "stroke " << i;
  }
  EXPECT_EQ(keys.size(), KeyBuffer::kCapacity);
  EXPECT_EQ(keys.dropped(), 10'000u - 15u);
  // The first 15 wait in order; a place read out takes the next stroke again.
  EXPECT_EQ(keys.pop(), char_key('a'));
  EXPECT_TRUE(keys.push(char_key('!')));
  EXPECT_FALSE(keys.push(char_key('?')));
  for (int i = 1; i < 15; ++i) {
    EXPECT_EQ(keys.pop(), char_key(static_cast<std::uint8_t>('a' + i)));
  }
  EXPECT_EQ(keys.pop(), char_key('!'));
  EXPECT_EQ(keys.pop(), std::nullopt);
  EXPECT_EQ(keys.dropped(), 10'000u - 15u + 1u);
}

}  // namespace
}  // namespace pc
