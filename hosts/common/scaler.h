// Scaling the native picture to the screen on the CPU, in each scaling mode, for just the parts of
// the screen that a change of the picture touches. Pure: pictures in, pixels out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/common/display_settings.h"
#include "hosts/common/geometry.h"
#include "pc/render.h"

namespace host {

// One axis of a scaling: which picture coordinates each output coordinate takes, and with what
// weights (summing to weight_sum for every output coordinate: kWeightOne, or for exact area
// weights the picture's size).
struct ScaleAxis {
  static constexpr int kWeightOne = 256;
  int weight_sum = kWeightOne;
  std::vector<int> first;            // per output coordinate: the first picture coordinate taken
  std::vector<int> offset;           // per output coordinate: where its weights start
  std::vector<std::uint16_t> count;  // per output coordinate: how many picture coordinates
  std::vector<std::uint16_t> weights;
  // The weight of every picture coordinate but the first and the last of an output coordinate
  // (exact area weights: those are covered whole), or 0 where that does not hold.
  int inner_weight = 0;
  std::vector<int> output_begin;  // per picture coordinate: the first output coordinate taking it
  std::vector<int> output_end;    // per picture coordinate: one past the last
  int picture_size() const { return static_cast<int>(output_begin.size()); }
  int output_size() const { return static_cast<int>(first.size()); }
};

// Area weighting: picture pixel i covers the output span from i x out / in to (i + 1) x out / in,
// and each output pixel takes every picture pixel by the share of its own width that pixel
// covers. Enlarging, an output pixel takes one picture pixel, or two where it lies on their
// boundary, with the boundary rounded to 1/256 of an output pixel (weights of kWeightOne);
// shrinking, it averages every pixel it covers with exact weights (in units of 1/out of a picture
// pixel, summing to the picture's size), however many they are.
ScaleAxis area_axis(int picture_size, int output_size);
// Exact area weights at any size: in units of 1/out of a picture pixel, output pixel d spans
// [d x in, (d + 1) x in) and picture pixel j spans [j x out, (j + 1) x out); each takes part by
// their overlap, so every output pixel's weights sum to the picture's size.
ScaleAxis exact_area_axis(int picture_size, int output_size);
// Nearest neighbour: each output pixel takes the picture pixel under its centre.
ScaleAxis nearest_axis(int picture_size, int output_size);

// The weighted sums of red, green and blue across one picture row for the output columns x0 up
// to x1, three to a column into sums (each at most 255 x the axis's weight sum, far inside 32
// bits): the first step of an exact area scaling, whose rows are then summed down.
void sum_row_across(const std::uint32_t* line, const ScaleAxis& across, int x0, int x1,
                    std::uint32_t* sums);

// Whole-number factors for the integer mode: the picture scaled by them fits the area, and their
// shape is the closest to 4:3 that whole factors give; of shapes within a tenth of 4:3 the
// largest wins. Nothing when the picture does not fit the area even at its native size.
struct IntegerFactors {
  int x = 1;
  int y = 1;
  friend bool operator==(const IntegerFactors&, const IntegerFactors&) = default;
};
std::optional<IntegerFactors> integer_factors(int picture_width, int picture_height, int area_width,
                                              int area_height);

// The integer mode's picture size in an area: the picture scaled by its integer factors when
// their shape is within a tenth of 4:3; otherwise (720x400 or 640x200 at most sizes) the picture
// rows scaled by the largest whole number whose 4:3 width fits, with that width. Nothing when the
// picture does not fit at its native size.
std::optional<Size> integer_box_size(int picture_width, int picture_height, int area_width,
                                     int area_height);

// Where the picture goes in an output of the given size: the centred 4:3 frame, or in the
// integer mode the centred box of integer_box_size (the 4:3 frame when even the native size does
// not fit).
Rect picture_box(ScaleMode mode, int picture_width, int picture_height, int output_width,
                 int output_height);

// Whether the scaler takes an axis by nearest neighbour rather than by area weights: in the
// nearest mode, and in the integer mode on an axis where the box is a whole multiple of the
// picture (exact blocks); an axis made 4:3 by other than whole numbers, or a box smaller than the
// picture, is shown as the sharp mode shows it.
bool scales_nearest(ScaleMode mode, int box_size, int picture_size);

class Scaler {
 public:
  // Prepares for pictures of the given size shown in box (output coordinates); false, and cheap,
  // when nothing changed since the last call.
  bool configure(ScaleMode mode, int picture_width, int picture_height, const Rect& box);
  // The same for exact area weights on both axes at any size, enlarging too (exact_area_axis):
  // each output pixel the mean of the part of the picture it covers, each channel rounded once.
  // What a terminal's block cells are worked out from.
  bool configure_exact_area(int picture_width, int picture_height, const Rect& box);
  const Rect& box() const { return box_; }

  // The output pixels whose values depend on an area of the picture.
  Rect output_area(const Rect& picture_area) const;
  // Computes the output pixels of an area of the box into out, which points at output pixel
  // (0, 0) and has pitch pixels per row.
  void scale(const pc::Picture& picture, const Rect& area, std::uint32_t* out,
             std::ptrdiff_t pitch);

  // The same in two steps, for exact area weights only (configure_exact_area), with the picture's
  // rows summed across kept from call to call: sum_rows works out again the sums of a changed
  // area of the picture (its rows, for the output columns over it); scale_kept then computes the
  // output pixels of an area from the kept sums. A change so costs the sums across of its own
  // rows and the sums down of the output pixels over it. The first sum_rows must cover the whole
  // picture.
  void sum_rows(const pc::Picture& picture, const Rect& picture_area);
  void scale_kept(const Rect& area, std::uint32_t* out, std::ptrdiff_t pitch);

 private:
  void scale_row(const std::uint32_t* from, int x0, int x1, std::uint32_t* to);
  // The weighted sums of any number of picture pixels on either axis, rounded once at the end:
  // the exact area mean wherever the picture is shrunk.
  void scale_exact(const pc::Picture& picture, int x0, int x1, int y0, int y1, std::uint32_t* out,
                   std::ptrdiff_t pitch);
  // The output pixels [x0, x1) x [y0, y1) of the box from picture rows summed across: those of
  // picture row r for output column x0 at sums + (r - first_row) x stride.
  void sum_down(const std::uint32_t* sums, std::size_t stride, int first_row, int x0, int x1,
                int y0, int y1, std::uint32_t* out, std::ptrdiff_t pitch);

  // An axis whose output pixels take at most two picture pixels each (any enlarging), packed
  // for the inner loops: the two pixels (one twice where it is alone) and the first's weight.
  struct Pairs {
    bool usable = false;
    bool whole = false;   // every output pixel takes one picture pixel
    bool halves = false;  // each takes one, or two half and half (the exact ratio 3:2 and the like)
    bool three_for_two = false;  // exactly 3 output pixels for every 2: one, their mean, the other
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint32_t> weight;
    std::vector<std::uint16_t> byte_weight;  // the weight once for each byte of the pixel
    std::vector<int> alone;  // per picture coordinate: an output coordinate taking only it, or -1
  };
  static Pairs pairs_of(const ScaleAxis& axis);

  ScaleMode mode_ = ScaleMode::sharp;
  bool exact_ = false;  // configured by configure_exact_area
  int picture_width_ = 0;
  int picture_height_ = 0;
  Rect box_;
  ScaleAxis x_;
  ScaleAxis y_;
  Pairs x_pairs_;
  Pairs y_pairs_;
  std::vector<std::uint32_t> rows_;    // two picture rows scaled across, for rows that blend them
  std::vector<std::uint32_t> firsts_;  // a row's first and second pixels, gathered for blending
  std::vector<std::uint32_t> seconds_;
  std::vector<std::uint32_t> sums_;    // for scale_exact: picture rows summed across, per channel
  std::vector<std::uint64_t> totals_;  // and one output row's sums down
  std::vector<std::uint32_t> kept_sums_;  // for sum_rows: every picture row across the box
};

}  // namespace host
