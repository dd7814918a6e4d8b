#include "hosts/common/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

constexpr int kOne = ScaleAxis::kWeightOne;
// The most pixels of equal weight summed in packed channels: 256 bytes of 255 fit 16 bits.
constexpr int kMaxInnerPixels = 256;

// Fills the per-picture-coordinate ranges from the per-output-coordinate taps.
void find_output_ranges(ScaleAxis& axis, int picture_size) {
  axis.output_begin.assign(static_cast<std::size_t>(picture_size), axis.output_size());
  axis.output_end.assign(static_cast<std::size_t>(picture_size), 0);
  for (int d = 0; d < axis.output_size(); ++d) {
    const auto du = static_cast<std::size_t>(d);
    for (int k = 0; k < axis.count[du]; ++k) {
      const auto i = static_cast<std::size_t>(axis.first[du] + k);
      axis.output_begin[i] = std::min(axis.output_begin[i], d);
      axis.output_end[i] = std::max(axis.output_end[i], d + 1);
    }
  }
  // A pixel that no output takes (nearest neighbour shrinking) gets the outputs between its
  // neighbours', so that an area starting or ending on it still names the right outputs.
  for (int i = picture_size - 2; i >= 0; --i) {
    auto& begin = axis.output_begin[static_cast<std::size_t>(i)];
    begin = std::min(begin, axis.output_begin[static_cast<std::size_t>(i) + 1]);
  }
  for (int i = 1; i < picture_size; ++i) {
    auto& end = axis.output_end[static_cast<std::size_t>(i)];
    end = std::max(end, axis.output_end[static_cast<std::size_t>(i) - 1]);
  }
}

void add_output(ScaleAxis& axis, int first) {
  axis.first.push_back(first);
  axis.offset.push_back(static_cast<int>(axis.weights.size()));
  axis.count.push_back(0);
}

void add_tap(ScaleAxis& axis, int weight) {
  axis.weights.push_back(static_cast<std::uint16_t>(weight));
  ++axis.count.back();
}

// Two rows blended channel by channel: byte-wise, which the compiler turns into vector code (the
// fourth byte of 0x00RRGGBB stays 0).
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t wa,
                std::uint32_t* out, std::size_t pixels) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
  const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
  auto* po = reinterpret_cast<std::uint8_t*>(out);
  const auto w1 = static_cast<std::uint16_t>(wa);
  const auto w2 = static_cast<std::uint16_t>(kOne - wa);
  for (std::size_t i = 0; i < pixels * 4; ++i) {
    po[i] = static_cast<std::uint8_t>((pa[i] * w1 + pb[i] * w2 + 128) >> 8);
  }
}

// The blend of equal weights, (a + b + 1) / 2 in each byte, without widening: what blending
// with a weight of 128 gives.
inline std::uint32_t mean_of_two(std::uint32_t a, std::uint32_t b) {
  return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7F);
}

// The error of a shape against 4:3, as the logarithm of their ratio (0 for exactly 4:3).
double shape_error(long long width, long long height) {
  return std::abs(std::log(static_cast<double>(width) * 3 / (static_cast<double>(height) * 4)));
}

}  // namespace

ScaleAxis exact_area_axis(int picture_size, int output_size) {
  ScaleAxis axis;
  axis.weight_sum = picture_size;
  // (a picture pixel that an output pixel covers whole overlaps it by the output's size)
  axis.inner_weight = output_size;
  for (int d = 0; d < output_size; ++d) {
    const long long begin = static_cast<long long>(d) * picture_size;
    const long long end = begin + picture_size;
    const auto first = static_cast<int>(begin / output_size);
    add_output(axis, first);
    for (int j = first; j < picture_size && static_cast<long long>(j) * output_size < end; ++j) {
      const long long overlap = std::min(end, static_cast<long long>(j + 1) * output_size) -
                                std::max(begin, static_cast<long long>(j) * output_size);
      add_tap(axis, static_cast<int>(overlap));
    }
  }
  find_output_ranges(axis, picture_size);
  return axis;
}

ScaleAxis area_axis(int picture_size, int output_size) {
  ScaleAxis axis;
  if (picture_size <= 0 || output_size <= 0) {
    return axis;
  }
  if (output_size < picture_size) {
    return exact_area_axis(picture_size, output_size);
  }
  // Where picture pixel i begins, in 1/256 of an output pixel (rounded); the last ends exactly
  // at the output's end, so every output pixel's weights sum to 256.
  const auto boundary = [&](long long i) {
    return static_cast<int>((2 * i * output_size * kOne + picture_size) / (2LL * picture_size));
  };
  int i = 0;
  for (int d = 0; d < output_size; ++d) {
    const int left = d * kOne;
    const int right = left + kOne;
    while (boundary(i + 1) <= left) {
      ++i;
    }
    add_output(axis, i);
    for (int j = i; j < picture_size && boundary(j) < right; ++j) {
      // (a picture pixel narrower than the rounding takes part with weight 0)
      add_tap(axis, std::max(0, std::min(boundary(j + 1), right) - std::max(boundary(j), left)));
    }
  }
  find_output_ranges(axis, picture_size);
  return axis;
}

ScaleAxis nearest_axis(int picture_size, int output_size) {
  ScaleAxis axis;
  if (picture_size <= 0 || output_size <= 0) {
    return axis;
  }
  for (int d = 0; d < output_size; ++d) {
    add_output(axis, nearest_source(d, picture_size, output_size));
    add_tap(axis, kOne);
  }
  find_output_ranges(axis, picture_size);
  return axis;
}

std::optional<IntegerFactors> integer_factors(int picture_width, int picture_height, int area_width,
                                              int area_height) {
  if (picture_width <= 0 || picture_height <= 0) {
    return std::nullopt;
  }
  const double tolerance = std::log(1.1);
  std::optional<IntegerFactors> best;
  double best_error = 0;
  long long best_area = 0;
  for (int x = 1; x * picture_width <= area_width; ++x) {
    for (int y = 1; y * picture_height <= area_height; ++y) {
      const long long width = static_cast<long long>(x) * picture_width;
      const long long height = static_cast<long long>(y) * picture_height;
      const double error = shape_error(width, height);
      const long long area = width * height;
      bool better = !best;
      if (best) {
        const bool close = error <= tolerance;
        const bool best_close = best_error <= tolerance;
        if (close != best_close) {
          better = close;
        } else if (close) {
          better = area > best_area || (area == best_area && error < best_error);
        } else {
          better = error < best_error - 1e-12 ||
                   (std::abs(error - best_error) <= 1e-12 && area > best_area);
        }
      }
      if (better) {
        best = IntegerFactors{x, y};
        best_error = error;
        best_area = area;
      }
    }
  }
  return best;
}

std::optional<Size> integer_box_size(int picture_width, int picture_height, int area_width,
                                     int area_height) {
  const auto factors = integer_factors(picture_width, picture_height, area_width, area_height);
  if (!factors) {
    return std::nullopt;
  }
  const Size whole{picture_width * factors->x, picture_height * factors->y};
  if (shape_error(whole.width, whole.height) <= std::log(1.1)) {
    return whole;
  }
  for (int y = area_height / picture_height; y >= 1; --y) {
    const int height = picture_height * y;
    const int width = static_cast<int>((4LL * height + 1) / 3);  // 4:3, rounded
    if (width <= area_width) {
      return Size{width, height};
    }
  }
  return whole;
}

Rect picture_box(ScaleMode mode, int picture_width, int picture_height, int output_width,
                 int output_height) {
  if (mode == ScaleMode::integer) {
    if (const auto size =
            integer_box_size(picture_width, picture_height, output_width, output_height)) {
      return {(output_width - size->width) / 2, (output_height - size->height) / 2, size->width,
              size->height};
    }
  }
  return fit_4_by_3(output_width, output_height);
}

bool scales_nearest(ScaleMode mode, int box_size, int picture_size) {
  return mode == ScaleMode::nearest || (mode == ScaleMode::integer && picture_size > 0 &&
                                        box_size >= picture_size && box_size % picture_size == 0);
}

bool Scaler::configure(ScaleMode mode, int picture_width, int picture_height, const Rect& box) {
  if (!exact_ && mode == mode_ && picture_width == picture_width_ &&
      picture_height == picture_height_ && box == box_ && x_.output_size() == box.width) {
    return false;
  }
  exact_ = false;
  mode_ = mode;
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  box_ = box;
  x_ = scales_nearest(mode, box.width, picture_width) ? nearest_axis(picture_width, box.width)
                                                      : area_axis(picture_width, box.width);
  y_ = scales_nearest(mode, box.height, picture_height) ? nearest_axis(picture_height, box.height)
                                                        : area_axis(picture_height, box.height);
  x_pairs_ = pairs_of(x_);
  y_pairs_ = pairs_of(y_);
  return true;
}

bool Scaler::configure_exact_area(int picture_width, int picture_height, const Rect& box) {
  if (exact_ && picture_width == picture_width_ && picture_height == picture_height_ &&
      box == box_) {
    return false;
  }
  exact_ = true;
  picture_width_ = picture_width;
  picture_height_ = picture_height;
  box_ = box;
  const bool empty = picture_width <= 0 || picture_height <= 0 || box.width <= 0 || box.height <= 0;
  x_ = empty ? ScaleAxis{} : exact_area_axis(picture_width, box.width);
  y_ = empty ? ScaleAxis{} : exact_area_axis(picture_height, box.height);
  // (no pairs: every output pixel is the exact sum of all it covers, also where it covers two)
  x_pairs_ = {};
  y_pairs_ = {};
  kept_sums_.clear();
  return true;
}

Scaler::Pairs Scaler::pairs_of(const ScaleAxis& axis) {
  Pairs pairs;
  pairs.usable =
      axis.weight_sum == kOne && std::all_of(axis.count.begin(), axis.count.end(),
                                             [](std::uint16_t n) { return n >= 1 && n <= 2; });
  if (!pairs.usable) {
    return pairs;
  }
  pairs.whole = true;
  pairs.halves = true;
  for (int d = 0; d < axis.output_size(); ++d) {
    const auto du = static_cast<std::size_t>(d);
    const int first = axis.first[du];
    const std::uint32_t weight = axis.weights[static_cast<std::size_t>(axis.offset[du])];
    pairs.first.push_back(first);
    pairs.second.push_back(axis.count[du] == 2 ? first + 1 : first);
    pairs.weight.push_back(axis.count[du] == 2 ? weight : kOne);
    pairs.whole = pairs.whole && pairs.weight.back() == kOne;
    pairs.halves = pairs.halves && (pairs.weight.back() == kOne || pairs.weight.back() == kOne / 2);
    pairs.byte_weight.insert(pairs.byte_weight.end(), 4,
                             static_cast<std::uint16_t>(pairs.weight.back()));
  }
  pairs.three_for_two = pairs.halves && axis.output_size() % 3 == 0 &&
                        axis.picture_size() * 3 == axis.output_size() * 2;
  for (int d = 0; pairs.three_for_two && d < axis.output_size(); ++d) {
    const auto du = static_cast<std::size_t>(d);
    const int k = d / 3 * 2;
    const int expected_first = d % 3 == 2 ? k + 1 : k;
    pairs.three_for_two = pairs.first[du] == expected_first &&
                          pairs.second[du] == (d % 3 == 0 ? k : k + 1) &&
                          pairs.weight[du] == (d % 3 == 1 ? kOne / 2 : kOne);
  }
  // Per picture coordinate, an output coordinate that takes it alone (-1 where none does).
  pairs.alone.assign(static_cast<std::size_t>(axis.picture_size()), -1);
  for (int d = 0; d < axis.output_size(); ++d) {
    const auto du = static_cast<std::size_t>(d);
    if (pairs.weight[du] == kOne) {
      pairs.alone[static_cast<std::size_t>(pairs.first[du])] = d;
    }
  }
  return pairs;
}

Rect Scaler::output_area(const Rect& area) const {
  if (area.width <= 0 || area.height <= 0 || x_.output_size() == 0 || y_.output_size() == 0) {
    return {};
  }
  const auto at = [](const std::vector<int>& v, int i) { return v[static_cast<std::size_t>(i)]; };
  const int x0 = at(x_.output_begin, area.x);
  const int x1 = at(x_.output_end, area.x + area.width - 1);
  const int y0 = at(y_.output_begin, area.y);
  const int y1 = at(y_.output_end, area.y + area.height - 1);
  if (x1 <= x0 || y1 <= y0) {
    return {};
  }
  return {box_.x + x0, box_.y + y0, x1 - x0, y1 - y0};
}

// Only for an axis of pairs: every output pixel takes one or two picture pixels (a single one
// twice, so that every pixel is the same blend and the loops have no branch).
void Scaler::scale_row(const std::uint32_t* from, int x0, int x1, std::uint32_t* to) {
  const int* first = x_pairs_.first.data();
  if (x_pairs_.whole) {
    for (int x = x0; x < x1; ++x) {
      *to++ = from[first[x]];
    }
    return;
  }
  const int* second = x_pairs_.second.data();
  if (x_pairs_.three_for_two) {
    // Output pixels 3k, 3k + 1 and 3k + 2 are picture pixel 2k, the mean of 2k and 2k + 1, and
    // 2k + 1: whole blocks need no tables.
    int x = x0;
    for (; x < x1 && x % 3 != 0; ++x) {
      *to++ = mean_of_two(from[first[x]], from[second[x]]);
    }
    for (; x + 3 <= x1; x += 3) {
      const std::uint32_t left = from[x / 3 * 2];
      const std::uint32_t right = from[x / 3 * 2 + 1];
      to[0] = left;
      to[1] = mean_of_two(left, right);
      to[2] = right;
      to += 3;
    }
    for (; x < x1; ++x) {
      *to++ = mean_of_two(from[first[x]], from[second[x]]);
    }
    return;
  }
  if (x_pairs_.halves) {
    for (int x = x0; x < x1; ++x) {
      *to++ = mean_of_two(from[first[x]], from[second[x]]);
    }
    return;
  }
  // The two pixels of each output pixel gathered first, then blended byte by byte with per-byte
  // weights, which the compiler turns into vector code (whole pixels blend by 256 to 0: a branch
  // on them would be mispredicted often).
  const auto n = static_cast<std::size_t>(x1 - x0);
  firsts_.resize(n);
  seconds_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    firsts_[i] = from[first[x0 + static_cast<int>(i)]];
    seconds_[i] = from[second[x0 + static_cast<int>(i)]];
  }
  const auto* a = reinterpret_cast<const std::uint8_t*>(firsts_.data());
  const auto* b = reinterpret_cast<const std::uint8_t*>(seconds_.data());
  const std::uint16_t* w = x_pairs_.byte_weight.data() + 4 * static_cast<std::size_t>(x0);
  auto* out = reinterpret_cast<std::uint8_t*>(to);
  for (std::size_t i = 0; i < 4 * n; ++i) {
    out[i] = static_cast<std::uint8_t>((a[i] * w[i] + b[i] * (kOne - w[i]) + 128) >> 8);
  }
}

void Scaler::scale(const pc::Picture& picture, const Rect& area, std::uint32_t* out,
                   std::ptrdiff_t pitch) {
  const int x0 = std::max(area.x, box_.x) - box_.x;
  const int x1 = std::min(area.x + area.width, box_.x + box_.width) - box_.x;
  const int y0 = std::max(area.y, box_.y) - box_.y;
  const int y1 = std::min(area.y + area.height, box_.y + box_.height) - box_.y;
  if (x1 <= x0 || y1 <= y0 || picture.width != picture_width_ ||
      picture.height != picture_height_ || x_.output_size() != box_.width ||
      y_.output_size() != box_.height) {
    return;
  }
  if (!x_pairs_.usable || !y_pairs_.usable) {
    scale_exact(picture, x0, x1, y0, y1, out, pitch);
    return;
  }
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const auto width = u(x1 - x0);
  const auto output_row = [&](int y) { return out + (box_.y + y) * pitch + box_.x + x0; };
  const auto picture_row = [&](int r) { return &picture.pixels[u(r) * u(picture.width)]; };
  // A small area's output rows lie a page apart each, seldom in the caches a frame later: asking
  // for all of them first lets their misses overlap rather than come one row at a time.
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* row = output_row(y);
    for (std::size_t i = 0; i < width; i += 16) {
      __builtin_prefetch(row + i, 1);
    }
    __builtin_prefetch(row + width - 1, 1);
  }
  // The rows that take one picture row are scaled across straight into the output; the rows
  // between them blend two scaled rows, taken from the output where one of the area's rows
  // shows that picture row alone, else scaled once into one of two spare rows.
  int copied = -1;  // the last output row that took a picture row alone
  for (int y = y0; y < y1; ++y) {
    if (y_pairs_.weight[u(y)] != kOne) {
      continue;
    }
    const int r = y_pairs_.first[u(y)];
    if (copied >= 0 && y_pairs_.first[u(copied)] == r) {
      std::memcpy(output_row(y), output_row(copied), width * sizeof(std::uint32_t));
    } else {
      scale_row(picture_row(r), x0, x1, output_row(y));
    }
    copied = y;
  }
  rows_.resize(2 * width);
  int spare_row[2] = {-1, -1};
  const auto scaled = [&](int r) -> const std::uint32_t* {
    const int shown = y_pairs_.alone[u(r)];
    if (shown >= y0 && shown < y1) {
      return output_row(shown);
    }
    for (int k = 0; k < 2; ++k) {
      if (spare_row[k] == r) {
        return rows_.data() + u(k) * width;
      }
    }
    // The older spare row goes: blend rows come in order down the area.
    const int k = spare_row[0] < spare_row[1] ? 0 : 1;
    spare_row[k] = r;
    scale_row(picture_row(r), x0, x1, rows_.data() + u(k) * width);
    return rows_.data() + u(k) * width;
  };
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t weight = y_pairs_.weight[u(y)];
    if (weight == kOne) {
      continue;
    }
    const int r = y_pairs_.first[u(y)];
    const std::uint32_t* a = scaled(r);
    const std::uint32_t* b = scaled(r + 1);
    std::uint32_t* to = output_row(y);
    if (weight == kOne / 2) {
      for (std::size_t i = 0; i < width; ++i) {
        to[i] = mean_of_two(a[i], b[i]);
      }
    } else {
      blend_rows(a, b, weight, to, width);
    }
  }
}

void sum_row_across(const std::uint32_t* line, const ScaleAxis& across, int x0, int x1,
                    std::uint32_t* sums) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const std::uint32_t inner = across.inner_weight;
  for (int x = x0; x < x1; ++x, sums += 3) {
    const std::uint32_t* p = line + across.first[u(x)];
    const std::uint16_t* w = across.weights.data() + across.offset[u(x)];
    const int count = across.count[u(x)];
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    int k = 0;
    if (inner != 0 && count > 2 && count - 2 <= kMaxInnerPixels) {
      // The pixels between the first and the last all have the same weight: summed unweighted,
      // red and blue side by side in one word (each sum of at most 256 bytes fits its 16 bits),
      // and multiplied once.
      std::uint32_t red_blue = 0;
      std::uint32_t green_shifted = 0;
      for (int i = 1; i < count - 1; ++i) {
        red_blue += p[i] & 0xFF00FF;
        green_shifted += p[i] & 0xFF00;
      }
      red = inner * (red_blue >> 16);
      green = inner * (green_shifted >> 8);
      blue = inner * (red_blue & 0xFFFF);
      for (const int i : {0, count - 1}) {
        red += w[i] * ((p[i] >> 16) & 0xFF);
        green += w[i] * ((p[i] >> 8) & 0xFF);
        blue += w[i] * (p[i] & 0xFF);
      }
      k = count;
    }
    for (; k < count; ++k) {
      red += w[k] * ((p[k] >> 16) & 0xFF);
      green += w[k] * ((p[k] >> 8) & 0xFF);
      blue += w[k] * (p[k] & 0xFF);
    }
    sums[0] = red;
    sums[1] = green;
    sums[2] = blue;
  }
}

void Scaler::scale_exact(const pc::Picture& picture, int x0, int x1, int y0, int y1,
                         std::uint32_t* out, std::ptrdiff_t pitch) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const int first_row = y_.first[u(y0)];
  const int last_row = y_.first[u(y1 - 1)] + y_.count[u(y1 - 1)] - 1;
  const auto stride = u(x1 - x0) * 3;
  sums_.resize(stride * u(last_row - first_row + 1));
  for (int r = first_row; r <= last_row; ++r) {
    sum_row_across(&picture.pixels[u(r) * u(picture.width)], x_, x0, x1,
                   sums_.data() + stride * u(r - first_row));
  }
  sum_down(sums_.data(), stride, first_row, x0, x1, y0, y1, out, pitch);
}

void Scaler::sum_rows(const pc::Picture& picture, const Rect& area) {
  if (!exact_ || picture.width != picture_width_ || picture.height != picture_height_ ||
      x_.output_size() != box_.width || area.width <= 0 || area.height <= 0) {
    return;
  }
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const auto stride = u(box_.width) * 3;
  kept_sums_.resize(stride * u(picture_height_));
  const Rect columns = output_area({area.x, 0, area.width, 1});
  if (columns.width <= 0) {
    return;
  }
  const int x0 = columns.x - box_.x;
  const int x1 = x0 + columns.width;
  for (int r = area.y; r < area.y + area.height; ++r) {
    sum_row_across(&picture.pixels[u(r) * u(picture.width)], x_, x0, x1,
                   kept_sums_.data() + stride * u(r) + u(x0) * 3);
  }
}

void Scaler::scale_kept(const Rect& area, std::uint32_t* out, std::ptrdiff_t pitch) {
  const int x0 = std::max(area.x, box_.x) - box_.x;
  const int x1 = std::min(area.x + area.width, box_.x + box_.width) - box_.x;
  const int y0 = std::max(area.y, box_.y) - box_.y;
  const int y1 = std::min(area.y + area.height, box_.y + box_.height) - box_.y;
  const auto stride = static_cast<std::size_t>(box_.width) * 3;
  if (!exact_ || x1 <= x0 || y1 <= y0 || x_.output_size() != box_.width ||
      y_.output_size() != box_.height ||
      kept_sums_.size() != stride * static_cast<std::size_t>(picture_height_)) {
    return;
  }
  sum_down(kept_sums_.data() + static_cast<std::size_t>(x0) * 3, stride, 0, x0, x1, y0, y1, out,
           pitch);
}

void Scaler::sum_down(const std::uint32_t* sums, std::size_t stride, int first_row, int x0, int x1,
                      int y0, int y1, std::uint32_t* out, std::ptrdiff_t pitch) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  const auto width = u(x1 - x0);
  const auto sums_of = [&](int r) { return sums + stride * u(r - first_row); };
  const std::uint64_t total =
      static_cast<std::uint64_t>(x_.weight_sum) * static_cast<std::uint64_t>(y_.weight_sum);
  // (s + total / 2) / total, rounded to nearest: a division costs more than the rest of a pixel,
  // so the quotient is taken from the reciprocal and put right by the remainder (the product is
  // off by at most one).
  const double reciprocal = 1.0 / static_cast<double>(total);
  const auto channel = [total, reciprocal](std::uint64_t s) {
    const std::uint64_t rounded = s + total / 2;
    auto q = static_cast<std::uint64_t>(static_cast<double>(rounded) * reciprocal);
    if (q * total > rounded) {
      --q;
    } else if ((q + 1) * total <= rounded) {
      ++q;
    }
    return static_cast<std::uint32_t>(q);
  };
  // Down, a whole row of sums at a time: one weighted row added after another, which the
  // compiler turns into vector code.
  totals_.resize(width * 3);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* to = out + (box_.y + y) * pitch + box_.x + x0;
    const int r = y_.first[u(y)];
    const std::uint16_t* w = y_.weights.data() + y_.offset[u(y)];
    std::fill(totals_.begin(), totals_.end(), 0);
    for (int k = 0; k < y_.count[u(y)]; ++k) {
      const std::uint32_t* sum = sums_of(r + k);
      const std::uint64_t weight = w[k];
      for (std::size_t i = 0; i < width * 3; ++i) {
        totals_[i] += weight * sum[i];
      }
    }
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint64_t* t = &totals_[i * 3];
      to[i] = (channel(t[0]) << 16) | (channel(t[1]) << 8) | channel(t[2]);
    }
  }
}

}  // namespace host
