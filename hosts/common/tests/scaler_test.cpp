// Scaling on the CPU: area weights of the sharp mode, exact blocks of the integer mode, and
// partial updates that give what a full scaling gives.
#include "hosts/common/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

namespace host {

void PrintTo(const IntegerFactors& f, std::ostream* os) { *os << f.x << "x" << f.y; }

namespace {

pc::Picture picture_of(int width, int height, std::uint32_t (*colour)(int x, int y)) {
  pc::Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.pixels.push_back(colour(x, y));
    }
  }
  return p;
}

// Scales the whole picture into an output of exactly the box's size.
std::vector<std::uint32_t> scale_all(ScaleMode mode, const pc::Picture& p, int width, int height) {
  Scaler scaler;
  scaler.configure(mode, p.width, p.height, {0, 0, width, height});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height), 0xDEADBEEF);
  scaler.scale(p, {0, 0, width, height}, out.data(), width);
  return out;
}

struct AxisCase {
  int picture;
  int output;
};

TEST(SharpScaling, EveryPicturePixelGetsTheSameWeightAndNoOutputMixesMoreThanTwo) {
  // 1.5x, 2.25x and 0.5x, and the text mode's 400 lines in a 720-line frame
  for (const AxisCase c : {AxisCase{8, 12}, AxisCase{8, 18}, AxisCase{8, 4}, AxisCase{400, 720}}) {
    const ScaleAxis axis = area_axis(c.picture, c.output);
    ASSERT_EQ(axis.output_size(), c.output);
    std::vector<int> total(static_cast<std::size_t>(c.picture), 0);
    for (int d = 0; d < c.output; ++d) {
      const auto du = static_cast<std::size_t>(d);
      int sum = 0;
      int taken = 0;
      for (int k = 0; k < axis.count[du]; ++k) {
        const int weight = axis.weights[static_cast<std::size_t>(axis.offset[du] + k)];
        sum += weight;
        taken += weight > 0 ? 1 : 0;
        total[static_cast<std::size_t>(axis.first[du] + k)] += weight;
      }
      EXPECT_EQ(sum, axis.weight_sum) << c.picture << " to " << c.output << " at " << d;
      EXPECT_LE(taken, 2) << c.picture << " to " << c.output << " at " << d;
    }
    const auto [least, most] = std::minmax_element(total.begin(), total.end());
    EXPECT_LE(*most - *least, 1) << c.picture << " to " << c.output;
    EXPECT_NEAR(*least, axis.weight_sum * c.output / c.picture, 1);
  }
}

TEST(SharpScaling, ACheckerboardShowsEachPixelWithTheSameAreaAndBlursOnlyBoundaries) {
  const pc::Picture board =
      picture_of(8, 8, [](int x, int y) -> std::uint32_t { return (x + y) % 2 ? 0xFFFFFF : 0; });
  for (const AxisCase c : {AxisCase{8, 12}, AxisCase{8, 18}, AxisCase{8, 4}}) {
    const std::vector<std::uint32_t> out = scale_all(ScaleMode::sharp, board, c.output, c.output);
    // The white of the board spreads over exactly half the screen, within rounding.
    long long white = 0;
    int pure = 0;
    for (const std::uint32_t pixel : out) {
      white += pixel & 0xFF;
      pure += pixel == 0 || pixel == 0xFFFFFF ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(white) / 255, c.output * c.output / 2.0, c.output * 0.05)
        << c.picture << " to " << c.output;
    // Enlarging, only boundary pixels blend: at 1.5x 8 of 12 columns (and rows) show one
    // picture pixel, at 2.25x 12 of 18 (the boundaries at 2.25, 4.5, 6.75, 9, ... fall inside
    // six of them, but 9 on a pixel's edge); shrinking to half, every pixel is the average grey.
    if (c.output == 12) {
      EXPECT_EQ(pure, 8 * 8);
    } else if (c.output == 18) {
      EXPECT_EQ(pure, 12 * 12);
    } else {
      for (const std::uint32_t pixel : out) {
        EXPECT_EQ(pixel, 0x808080u);
      }
    }
  }
}

TEST(SharpScaling, EachPicturePixelLightsTheSameAmountOfScreen) {
  // One white pixel at a time in a black picture: the light it puts on the screen is its area
  // there, the same for every pixel (nearest neighbour gives 1, 2 or 4 screen pixels at 1.5x).
  for (const AxisCase c : {AxisCase{6, 9}, AxisCase{4, 9}, AxisCase{8, 4}}) {
    const double expected = 255.0 * c.output * c.output / (c.picture * c.picture);
    for (int i = 0; i < c.picture * c.picture; ++i) {
      pc::Picture dot =
          picture_of(c.picture, c.picture, [](int, int) -> std::uint32_t { return 0; });
      dot.pixels[static_cast<std::size_t>(i)] = 0xFFFFFF;
      long long light = 0;
      for (const std::uint32_t pixel : scale_all(ScaleMode::sharp, dot, c.output, c.output)) {
        light += pixel & 0xFF;
      }
      EXPECT_NEAR(static_cast<double>(light), expected, expected * 0.03 + 2)
          << c.picture << " to " << c.output << ", pixel " << i;
    }
  }
}

// The area mean worked out with fractions: output pixel (x, y) covers the picture from x x w / W
// to (x + 1) x w / W across and likewise down; each channel is the mean over that area, rounded.
std::vector<std::uint32_t> exact_area_mean(const pc::Picture& p, int width, int height) {
  std::vector<std::uint32_t> out;
  const auto overlap = [](long long a0, long long a1, long long b0, long long b1) {
    return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      long long sums[3] = {0, 0, 0};
      // (only the picture pixels that can overlap are looked at)
      for (int py = y * p.height / height; py < p.height && py * height < (y + 1) * p.height;
           ++py) {
        const long long wy = overlap(1LL * y * p.height, 1LL * (y + 1) * p.height,
                                     1LL * py * height, 1LL * (py + 1) * height);
        for (int px = x * p.width / width; px < p.width && px * width < (x + 1) * p.width; ++px) {
          const long long w = wy * overlap(1LL * x * p.width, 1LL * (x + 1) * p.width,
                                           1LL * px * width, 1LL * (px + 1) * width);
          const std::uint32_t c = p.at(px, py);
          sums[0] += w * ((c >> 16) & 0xFF);
          sums[1] += w * ((c >> 8) & 0xFF);
          sums[2] += w * (c & 0xFF);
        }
      }
      const long long area = 1LL * p.width * p.height;
      std::uint32_t pixel = 0;
      for (const long long sum : sums) {
        pixel = (pixel << 8) | static_cast<std::uint32_t>((sum + area / 2) / area);
      }
      out.push_back(pixel);
    }
  }
  return out;
}

// Shrinking takes every pixel an output pixel covers, however many: the exact area mean. A whole
// 640x480 picture in one pixel is its mean, not the mean of a few of its pixels.
TEST(SharpScaling, ShrinkingGivesTheExactAreaMeanAtEverySize) {
  const pc::Picture halves = picture_of(
      640, 480, [](int x, int) -> std::uint32_t { return x < 320 ? 0xFFFFFF : 0x000000; });
  EXPECT_EQ(scale_all(ScaleMode::sharp, halves, 1, 1), std::vector<std::uint32_t>{0x808080});
  std::mt19937 random(7);
  pc::Picture p = picture_of(640, 480, [](int, int) -> std::uint32_t { return 0; });
  for (std::uint32_t& pixel : p.pixels) {
    pixel = random() & 0xFFFFFF;
  }
  struct Size {
    int width, height;
  };
  // One pixel, a few, sizes that share no factor with the picture's, and one axis enlarged.
  for (const Size s : {Size{1, 1}, Size{3, 2}, Size{7, 5}, Size{64, 48}, Size{213, 160},
                       Size{639, 479}, Size{320, 600}}) {
    EXPECT_EQ(scale_all(ScaleMode::sharp, p, s.width, s.height),
              exact_area_mean(p, s.width, s.height))
        << s.width << "x" << s.height;
  }
  // Enlarging on both axes, the boundaries are rounded to 1/256 of an output pixel: within one
  // step of the exact mean.
  const pc::Picture small = [&] {
    pc::Picture q = picture_of(40, 25, [](int, int) -> std::uint32_t { return 0; });
    for (std::uint32_t& pixel : q.pixels) {
      pixel = random() & 0xFFFFFF;
    }
    return q;
  }();
  const std::vector<std::uint32_t> enlarged = scale_all(ScaleMode::sharp, small, 97, 61);
  const std::vector<std::uint32_t> exact = exact_area_mean(small, 97, 61);
  for (std::size_t i = 0; i < exact.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>((enlarged[i] >> shift) & 0xFF);
      const int b = static_cast<int>((exact[i] >> shift) & 0xFF);
      ASSERT_LE(std::abs(a - b), 1) << i;
    }
  }
}

// Exact area weights at any size, enlarging too: every output pixel is the exact mean (where the
// sharp mode rounds the boundaries of an enlarged picture), over whole boxes and over the output
// areas of changes, also where an output pixel takes hundreds of picture pixels on an axis.
TEST(ExactAreaScaling, EveryPixelIsTheExactMeanAtEverySizeAlsoAfterChanges) {
  std::mt19937 random(3);
  const auto noise = [&random](pc::Picture& p, const Rect& r) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        p.pixels[static_cast<std::size_t>(y * p.width + x)] = random() & 0xFFFFFF;
      }
    }
  };
  struct Size {
    int picture_width, picture_height, output_width, output_height;
  };
  for (const Size s : {Size{640, 480, 132, 50}, Size{320, 200, 640, 240}, Size{720, 400, 1, 3},
                       Size{40, 25, 97, 61}, Size{640, 200, 2, 500}, Size{3, 1, 2, 1}}) {
    pc::Picture p =
        picture_of(s.picture_width, s.picture_height, [](int, int) -> std::uint32_t { return 0; });
    noise(p, {0, 0, p.width, p.height});
    const Rect box{0, 0, s.output_width, s.output_height};
    Scaler scaler;
    scaler.configure_exact_area(p.width, p.height, box);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.output_width * s.output_height), 0);
    scaler.scale(p, box, out.data(), s.output_width);
    // The same in two steps, the rows' sums across kept for the changes below.
    Scaler kept;
    kept.configure_exact_area(p.width, p.height, box);
    kept.sum_rows(p, {0, 0, p.width, p.height});
    std::vector<std::uint32_t> kept_out(out.size(), 0);
    kept.scale_kept(box, kept_out.data(), s.output_width);
    const auto name = [&] {
      return std::to_string(s.picture_width) + "x" + std::to_string(s.picture_height) + " to " +
             std::to_string(s.output_width) + "x" + std::to_string(s.output_height);
    };
    ASSERT_EQ(out, exact_area_mean(p, s.output_width, s.output_height)) << name();
    for (int change = 0; change < 10; ++change) {
      const int x = static_cast<int>(random() % static_cast<unsigned>(p.width));
      const int y = static_cast<int>(random() % static_cast<unsigned>(p.height));
      const Rect area{x, y, std::min(p.width - x, 1 + static_cast<int>(random() % 40)),
                      std::min(p.height - y, 1 + static_cast<int>(random() % 20))};
      noise(p, area);
      scaler.scale(p, scaler.output_area(area), out.data(), s.output_width);
      kept.sum_rows(p, area);
      kept.scale_kept(kept.output_area(area), kept_out.data(), s.output_width);
    }
    ASSERT_EQ(out, exact_area_mean(p, s.output_width, s.output_height)) << name() << " changed";
    ASSERT_EQ(kept_out, out) << name() << " kept";
  }
  // A white picture stays white: the weights of every output pixel sum to the whole.
  const pc::Picture white =
      picture_of(720, 400, [](int, int) -> std::uint32_t { return 0xFFFFFF; });
  Scaler scaler;
  scaler.configure_exact_area(720, 400, {0, 0, 7, 3});
  std::vector<std::uint32_t> out(21, 0);
  scaler.scale(white, {0, 0, 7, 3}, out.data(), 7);
  EXPECT_EQ(out, std::vector<std::uint32_t>(21, 0xFFFFFF));
}

TEST(IntegerScaling, FactorsKeepCloseTo4By3AndTheLargestWins) {
  struct Case {
    int picture_width, picture_height, area_width, area_height;
    IntegerFactors expected;
  };
  const Case cases[] = {
      {640, 480, 1920, 1080, {2, 2}},  // exact shape
      {320, 200, 1920, 1080, {4, 5}},  // 1280x1000, 4% wide of 4:3
      {720, 400, 3840, 2160, {4, 5}},  // 2880x2000 wins over the closer but smaller 2160x1600
      {720, 400, 960, 720, {1, 1}},    // the only one that fits
      {640, 200, 960, 720, {1, 2}},    // 640x400 is closer to 4:3 than 640x600
      {640, 480, 640, 480, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_factors(c.picture_width, c.picture_height, c.area_width, c.area_height),
              c.expected)
        << c.picture_width << "x" << c.picture_height << " in " << c.area_width << "x"
        << c.area_height;
  }
  EXPECT_EQ(integer_factors(320, 200, 300, 300), std::nullopt);
}

// Where whole numbers on both axes are far from 4:3, the rows are scaled by a whole number and the
// width made 4:3; where they are close, they stay.
TEST(IntegerScaling, BoxIsWholeRowsAt4By3WhereWholeFactorsAreFarFromIt) {
  struct Case {
    int picture_width, picture_height, area_width, area_height;
    Size expected;
  };
  const Case cases[] = {
      {720, 400, 1000, 700, {533, 400}},  // 720x400 would be 1.8:1
      {640, 200, 1000, 700, {800, 600}},  // rows tripled, not 640x400 at 1.6:1
      {720, 400, 1366, 768, {533, 400}},    {640, 200, 1366, 768, {800, 600}},
      {320, 200, 1366, 768, {800, 600}},     // 960x600 would be 1.6:1
      {720, 400, 1920, 1080, {1067, 800}},   // 1440x800 would be 1.8:1
      {640, 480, 1366, 768, {640, 480}},     // exactly 4:3 as it is
      {320, 200, 1920, 1080, {1280, 1000}},  // 4x5, within a tenth of 4:3
      {640, 200, 700, 700, {533, 400}},      // too wide at three times: twice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_box_size(c.picture_width, c.picture_height, c.area_width, c.area_height),
              c.expected)
        << c.picture_width << "x" << c.picture_height << " in " << c.area_width << "x"
        << c.area_height;
  }
  EXPECT_EQ(integer_box_size(720, 400, 700, 700), std::nullopt);
  // The box is centred; when not even the native size fits, it is the 4:3 frame.
  EXPECT_EQ(picture_box(ScaleMode::integer, 640, 480, 1920, 1080), (Rect{320, 60, 1280, 960}));
  EXPECT_EQ(picture_box(ScaleMode::integer, 720, 400, 500, 500), (Rect{0, 62, 500, 375}));
  EXPECT_EQ(picture_box(ScaleMode::sharp, 640, 480, 1920, 1080), (Rect{240, 0, 1440, 1080}));
}

// A box made 4:3 from whole rows is scaled as the sharp mode scales it: the rows as exact
// blocks, the columns by area.
TEST(IntegerScaling, ABoxMade4By3IsScaledAsSharpWithExactRows) {
  const pc::Picture p = picture_of(640, 200, [](int x, int y) -> std::uint32_t {
    return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF;
  });
  const std::vector<std::uint32_t> integer = scale_all(ScaleMode::integer, p, 800, 600);
  EXPECT_EQ(integer, scale_all(ScaleMode::sharp, p, 800, 600));
  for (int y = 0; y < 600; ++y) {
    ASSERT_TRUE(std::equal(&integer[y * 800], &integer[y * 800 + 800], &integer[y / 3 * 3 * 800]))
        << y;
  }
}

TEST(IntegerScaling, ShowsEachPixelAsAnExactBlock) {
  const pc::Picture p = picture_of(320, 200, [](int x, int y) -> std::uint32_t {
    return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF;
  });
  const Rect box = picture_box(ScaleMode::integer, 320, 200, 1920, 1080);
  Scaler scaler;
  scaler.configure(ScaleMode::integer, 320, 200, box);
  std::vector<std::uint32_t> out(1920 * 1080, 0xDEADBEEF);
  scaler.scale(p, box, out.data(), 1920);
  for (int y = 0; y < 1080; ++y) {
    for (int x = 0; x < 1920; ++x) {
      const std::uint32_t pixel = out[static_cast<std::size_t>(y * 1920 + x)];
      const bool inside =
          x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      const std::uint32_t expected =
          inside ? p.at((x - box.x) / 4, (y - box.y) / 5) : 0xDEADBEEF;  // factors 4x5
      ASSERT_EQ(pixel, expected) << x << ", " << y;
    }
  }
}

TEST(NearestScaling, TakesThePixelUnderEachScreenPixelsCentre) {
  const pc::Picture p = picture_of(
      4, 2, [](int x, int y) -> std::uint32_t { return static_cast<std::uint32_t>(y * 4 + x); });
  // 4 columns to 6: centres at 0.33, 1, 1.67, 2.33, 3, 3.67 picture pixels
  EXPECT_EQ(scale_all(ScaleMode::nearest, p, 6, 2),
            (std::vector<std::uint32_t>{0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7}));
}

// Changing an area of the picture and scaling only the output area it names gives what scaling
// everything gives, in every mode and for enlarging and shrinking alike.
TEST(Scaler, ScalingTheOutputAreaOfAChangeGivesWhatAFullScalingGives) {
  std::mt19937 random(5);
  const auto noise = [&random](pc::Picture& p, const Rect& r) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        p.pixels[static_cast<std::size_t>(y * p.width + x)] = random() & 0xFFFFFF;
      }
    }
  };
  struct Size {
    int picture_width, picture_height, output_width, output_height;
  };
  for (const ScaleMode mode : {ScaleMode::sharp, ScaleMode::integer, ScaleMode::nearest}) {
    for (const Size s : {Size{320, 200, 1000, 750}, Size{720, 400, 500, 375},
                         Size{640, 480, 1280, 1024}, Size{640, 200, 333, 250}}) {
      pc::Picture p = picture_of(s.picture_width, s.picture_height,
                                 [](int, int) -> std::uint32_t { return 0; });
      noise(p, {0, 0, p.width, p.height});
      const Rect box = picture_box(mode, p.width, p.height, s.output_width, s.output_height);
      Scaler scaler;
      scaler.configure(mode, p.width, p.height, box);
      std::vector<std::uint32_t> partial(static_cast<std::size_t>(s.output_width * s.output_height),
                                         0);
      scaler.scale(p, box, partial.data(), s.output_width);
      for (int change = 0; change < 20; ++change) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(p.width));
        const int y = static_cast<int>(random() % static_cast<unsigned>(p.height));
        const Rect area{x, y, std::min(p.width - x, 1 + static_cast<int>(random() % 40)),
                        std::min(p.height - y, 1 + static_cast<int>(random() % 20))};
        noise(p, area);
        scaler.scale(p, scaler.output_area(area), partial.data(), s.output_width);
      }
      std::vector<std::uint32_t> full(partial.size(), 0);
      scaler.scale(p, box, full.data(), s.output_width);
      ASSERT_EQ(partial, full) << scale_mode_name(mode) << ", " << s.picture_width << "x"
                               << s.picture_height << " to " << s.output_width << "x"
                               << s.output_height;
    }
  }
}

// Enlarging, each output pixel takes at most two picture pixels on either axis: the picture's
// rows are blended across first and rounded, then those rows are blended down and rounded, each
// channel (a x w + b x (256 - w) + 128) / 256. Worked out here pixel by pixel from the axes.
std::uint32_t two_tap(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t pixel = 0;
  for (const int shift : {16, 8, 0}) {
    const auto ca = static_cast<int>((a >> shift) & 0xFF);
    const auto cb = static_cast<int>((b >> shift) & 0xFF);
    pixel |= static_cast<std::uint32_t>((ca * weight + cb * (256 - weight) + 128) >> 8) << shift;
  }
  return pixel;
}

std::uint32_t two_tap_pixel(const pc::Picture& p, const ScaleAxis& across, const ScaleAxis& down,
                            int x, int y) {
  const auto taps = [](const ScaleAxis& axis, int d) {
    const auto du = static_cast<std::size_t>(d);
    const int first = axis.first[du];
    const bool two = axis.count[du] == 2;
    return std::tuple{first, two ? first + 1 : first,
                      two ? axis.weights[static_cast<std::size_t>(axis.offset[du])] : 256};
  };
  const auto [x_first, x_second, x_weight] = taps(across, x);
  const auto [y_first, y_second, y_weight] = taps(down, y);
  const auto row = [&](int r) { return two_tap(p.at(x_first, r), p.at(x_second, r), x_weight); };
  return two_tap(row(y_first), row(y_second), y_weight);
}

// The scaler's faster paths (whole pixels, half-and-half blends, the exact 3:2 ratio, rows
// shared between output rows) give the same bytes as the rule itself, over whole boxes and over
// areas starting and ending anywhere, at the sizes windows take and at odd ones.
TEST(Scaler, EnlargingGivesTheTwoTapRuleAtEverySize) {
  std::mt19937 random(11);
  struct Size {
    int picture_width, picture_height, output_width, output_height;
  };
  for (const ScaleMode mode : {ScaleMode::sharp, ScaleMode::nearest}) {
    for (const Size s :
         {Size{640, 480, 960, 720}, Size{720, 400, 960, 720}, Size{320, 200, 960, 720},
          Size{640, 200, 960, 720}, Size{640, 480, 2880, 2160}, Size{720, 400, 1440, 1080},
          Size{640, 480, 961, 721}, Size{640, 480, 1280, 960}, Size{320, 200, 1001, 733},
          Size{720, 400, 722, 403}, Size{6, 4, 9, 6}, Size{6, 4, 10, 7}}) {
      pc::Picture p = picture_of(s.picture_width, s.picture_height,
                                 [](int, int) -> std::uint32_t { return 0; });
      for (std::uint32_t& pixel : p.pixels) {
        pixel = random() & 0xFFFFFF;
      }
      const ScaleAxis across = mode == ScaleMode::sharp ? area_axis(p.width, s.output_width)
                                                        : nearest_axis(p.width, s.output_width);
      const ScaleAxis down = mode == ScaleMode::sharp ? area_axis(p.height, s.output_height)
                                                      : nearest_axis(p.height, s.output_height);
      Scaler scaler;
      scaler.configure(mode, p.width, p.height, {0, 0, s.output_width, s.output_height});
      std::vector<Rect> areas{{0, 0, s.output_width, s.output_height}};
      for (int i = 0; i < 30; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(s.output_width));
        const int y = static_cast<int>(random() % static_cast<unsigned>(s.output_height));
        areas.push_back(
            {x, y, 1 + static_cast<int>(random() % 50), 1 + static_cast<int>(random() % 50)});
      }
      for (const Rect& area : areas) {
        std::vector<std::uint32_t> out(
            static_cast<std::size_t>(s.output_width) * static_cast<std::size_t>(s.output_height),
            0xDEADBEEF);
        scaler.scale(p, area, out.data(), s.output_width);
        // (the area, and a ring of pixels around it that must stay untouched)
        for (int y = std::max(0, area.y - 1);
             y < std::min(s.output_height, area.y + area.height + 1); ++y) {
          for (int x = std::max(0, area.x - 1);
               x < std::min(s.output_width, area.x + area.width + 1); ++x) {
            const bool inside =
                x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            const std::uint32_t expected =
                inside ? two_tap_pixel(p, across, down, x, y) : 0xDEADBEEF;
            ASSERT_EQ(out[static_cast<std::size_t>(y * s.output_width + x)], expected)
                << scale_mode_name(mode) << ", " << s.picture_width << "x" << s.picture_height
                << " to " << s.output_width << "x" << s.output_height << " at " << x << "," << y
                << " in the area at " << area.x << "," << area.y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace host
