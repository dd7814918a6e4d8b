// The window's overlay: how long a message shows and how it fades, where the marks go, and how
// the layer is put over the picture's pixels.
#include "hosts/common/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace host {
namespace {

using namespace std::chrono_literals;
using Clock = Overlay::Clock;

constexpr Rect kBox{80, 0, 960, 720};  // the 4:3 picture in a 1120x720 window

// The opacity of a piece's text: the alpha of its most opaque pixel.
int text_alpha(const OverlayPiece& piece) {
  std::uint32_t most = 0;
  for (const std::uint32_t p : piece.pixels) {
    most = std::max(most, p >> 24);
  }
  return static_cast<int>(most);
}

TEST(Overlay, AMessageShowsAtTheBottomLeftThenFadesOutInSteps) {
  Overlay overlay;
  const Clock::time_point t0{};
  overlay.say("saved promo-0001.png", t0);
  const auto at = [&](Clock::duration d) { return overlay.pieces(kBox, t0 + d); };

  ASSERT_EQ(at(0ms).size(), 1u);
  const Rect area = at(0ms)[0].area;
  EXPECT_EQ(area.x, kBox.x + 8);  // the 8x8 font at twice its size: margins of 8 pixels
  EXPECT_EQ(area.y + area.height, kBox.y + kBox.height - 8);
  EXPECT_EQ(area.height, 16 + 2 * 6);
  EXPECT_EQ(area.width, 20 * 16 + 2 * 6);

  EXPECT_EQ(text_alpha(at(2499ms)[0]), 255);
  EXPECT_EQ(text_alpha(at(2500ms)[0]), 229);  // 9/10
  EXPECT_EQ(text_alpha(at(2549ms)[0]), 229);
  EXPECT_EQ(text_alpha(at(2550ms)[0]), 204);
  EXPECT_EQ(text_alpha(at(2899ms)[0]), 51);
  EXPECT_EQ(text_alpha(at(2949ms)[0]), 25);
  EXPECT_TRUE(at(2950ms).empty());
  EXPECT_TRUE(at(3000ms).empty());
  EXPECT_EQ(overlay.message(t0 + 2999ms), "saved promo-0001.png");
  EXPECT_EQ(overlay.message(t0 + 3000ms), "");

  // The next change is the start of the fading, then each of its steps, then none.
  EXPECT_EQ(overlay.next_change(t0), t0 + 2500ms);
  EXPECT_EQ(overlay.next_change(t0 + 2500ms), t0 + 2550ms);
  EXPECT_EQ(overlay.next_change(t0 + 2970ms), t0 + 3000ms);
  EXPECT_EQ(overlay.next_change(t0 + 3000ms), std::nullopt);

  // A new message starts its time afresh.
  overlay.say("muted", t0 + 2900ms);
  EXPECT_EQ(text_alpha(at(5000ms)[0]), 255);
  EXPECT_EQ(at(5000ms)[0].area.width, 5 * 16 + 2 * 6);
}

TEST(Overlay, MarksLastAtTheTopRightWhileTheirStateHolds) {
  Overlay overlay;
  const Clock::time_point t0{};
  EXPECT_TRUE(overlay.pieces(kBox, t0).empty());
  overlay.set_recording(true);
  overlay.set_muted(true);
  const auto pieces = overlay.pieces(kBox, t0 + 1h);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].area.width, 9 * 16 + 2 * 6);  // "REC MUTED"
  EXPECT_EQ(pieces[0].area.x + pieces[0].area.width, kBox.x + kBox.width - 8);
  EXPECT_EQ(pieces[0].area.y, kBox.y + 8);
  EXPECT_EQ(overlay.next_change(t0 + 1h), std::nullopt);
  overlay.set_recording(false);
  overlay.set_muted(false);
  overlay.set_paused(true);
  EXPECT_EQ(overlay.pieces(kBox, t0 + 1h)[0].area.width, 6 * 16 + 2 * 6);  // "PAUSED"
  // In a picture too small for a line nothing is drawn.
  EXPECT_TRUE(overlay.pieces({0, 0, 20, 15}, t0).empty());
}

TEST(Overlay, LongMessagesAreCutToThePictureWidth) {
  Overlay overlay;
  overlay.say(std::string(200, 'x'), Clock::time_point{});
  const auto pieces = overlay.pieces({0, 0, 400, 300}, Clock::time_point{});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_LE(pieces[0].area.x + pieces[0].area.width, 400 - 4);  // the font at its size: margin 4
  EXPECT_GE(pieces[0].area.x + pieces[0].area.width, 400 - 4 - 8);
}

TEST(Overlay, BlendingMixesByAlphaWithinTheClipOnly) {
  OverlayPiece piece{{1, 0, 3, 1}, {0xFF00FF00, 0x80FFFFFF, 0x00FF0000}};
  std::vector<std::uint32_t> out(8, 0x00204060);
  blend_overlay({piece}, {0, 0, 3, 2}, out.data(), 4);
  EXPECT_EQ(out[0], 0x00204060u);  // outside the piece
  EXPECT_EQ(out[1], 0x0000FF00u);  // opaque
  EXPECT_EQ(out[2], 0x0090A0B0u);  // 128/255 of the way from 0x20 to 0xFF, and so on
  EXPECT_EQ(out[3], 0x00204060u);  // outside the clip
  EXPECT_EQ(intersection({0, 0, 4, 4}, {2, 3, 10, 10}), (Rect{2, 3, 2, 1}));
  EXPECT_EQ(intersection({0, 0, 4, 4}, {4, 0, 1, 1}), Rect{});
}

}  // namespace
}  // namespace host
