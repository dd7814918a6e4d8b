// The model text, the item reader and the loader: layouts, conversions and the error stops.
#include "wirebox/model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "wirebox/model_text.h"

namespace wirebox {
namespace {

using Edge = std::array<std::int16_t, 6>;

// The model as it is meant to be: 32 edges, x1 y1 z1 x2 y2 z2.
const std::array<Edge, 32> kEdges = {{
    {-100, -50, 40, 100, -50, 40},   {-100, -50, 40, -100, 50, 40},
    {-100, 50, 40, 100, 50, 40},     {100, 50, 40, 100, -50, 40},
    {-100, -50, -40, 100, -50, -40}, {-100, -50, -40, -100, 50, -40},
    {-100, 50, -40, 100, 50, -40},   {100, 50, -40, 100, -50, -40},
    {-100, -50, -40, -100, -50, 40}, {-100, 50, -40, -100, 50, 40},
    {100, 50, -40, 100, 50, 40},     {100, -50, -40, 100, -50, 40},
    {-50, -80, 10, 150, -80, 10},    {-50, -80, 10, -50, 20, 10},
    {-50, 20, 10, 150, 20, 10},      {150, 20, 10, 150, -80, 10},
    {-50, -80, -70, 150, -80, -70},  {-50, -80, -70, -50, 20, -70},
    {-50, 20, -70, 150, 20, -70},    {150, 20, -70, 150, -80, -70},
    {-50, -80, -70, -50, -80, 10},   {-50, 20, -70, -50, 20, 10},
    {150, 20, -70, 150, 20, 10},     {150, -80, 10, 150, -80, -70},
    {-100, -50, -40, -50, -80, -70}, {-100, 50, -40, -50, 20, -70},
    {100, 50, -40, 150, 20, -70},    {150, -80, -70, 100, -50, -40},
    {-100, -50, 40, -50, -80, 10},   {-100, 50, 40, -50, 20, 10},
    {100, 50, 40, 150, 20, 10},      {100, -50, 40, 150, -80, 10},
}};

// Gathers the six model arrays into one record per edge, so a whole table can be compared at once.
// It starts at 1 to leave out the unused slot and takes its length from the array, not from the
// edge count; a table without edges gives an empty list.
std::vector<Edge> edges_of(const EdgeTable& t) {
  std::vector<Edge> edges;
  for (std::size_t i = 1; i < t.x1.size(); ++i) {
    edges.push_back({t.x1[i], t.y1[i], t.z1[i], t.x2[i], t.y2[i], t.z2[i]});
  }
  return edges;
}

// Runs a loader on the headless host, where an error stop ends the run with its code.
console::RunResult run_loading(std::string_view text) {
  host::headless::HeadlessHost host;
  return host.run([text] {
    DataReader reader(text);
    load_model(reader);
  });
}

// Rebuilds the text from the edge list and compares it character by character. This also catches
// stray blanks or line feeds, which the reader would skip without changing the loaded numbers.
TEST(ModelText, HoldsExactlyTheEdgeLinesWithCarriageReturnsAndEndMarker) {
  std::string expected = "32\r";
  for (const Edge& e : kEdges) {
    for (std::size_t k = 0; k < e.size(); ++k) {
      expected += std::to_string(e[k]) + (k + 1 < e.size() ? "," : "\r");
    }
  }
  expected += '\x1a';
  EXPECT_EQ(kModelText, expected);
}

TEST(LoadModel, ReadsTheBuiltInModelAndStopsRightBeforeTheEndMarker) {
  DataReader reader(kModelText);
  const EdgeTable t = load_model(reader);
  EXPECT_EQ(t.edge_count, 32);
  EXPECT_EQ(edges_of(t), std::vector<Edge>(kEdges.begin(), kEdges.end()));
  // One count plus 32 edges of six values: 1 + 32 * 6 = 193.
  EXPECT_EQ(reader.items_read(), 193);
  // The marker is the last character, so its index is the size less one; the reader stands on it,
  // not behind it.
  EXPECT_EQ(reader.position(), kModelText.size() - 1);
  for (const auto* array :
       {&t.x1, &t.y1, &t.z1, &t.x2, &t.y2, &t.z2, &t.rx1, &t.rz1, &t.rx2, &t.rz2}) {
    ASSERT_EQ(array->size(), 33u);
    EXPECT_EQ((*array)[0], 0);
  }
  // Loading only sizes the turned arrays and fills them with zeros; they get their values when the
  // model is turned.
  for (const auto* turned : {&t.rx1, &t.rz1, &t.rx2, &t.rz2}) {
    EXPECT_EQ(*turned, std::vector<std::int16_t>(33, 0));
  }
}

TEST(LoadModel, LineEndsCountOnlyAsSeparators) {
  // The first edge split over two lines, the next two edges on one line, the rest as stored.
  std::string text(kModelText);
  // The search from index 3 finds the first comma at index 7; four characters further, at index
  // 11, is the comma after "-50".
  text[text.find(',', 3) + 4] = '\r';  // after "-100,-50," of edge 1
  const auto line3 = text.find('\r', text.find('\r', 3) + 1);
  text[line3] = ',';  // edges 2 and 3 joined
  const EdgeTable reference = load_model();
  DataReader reader(text);
  EXPECT_EQ(edges_of(load_model(reader)), edges_of(reference));
  EXPECT_NE(text, kModelText);
}

// The count alone decides how much is read. The quoted item after the only edge would stop the
// program with code 2 if the loader touched it, and the final position shows that it is the next
// item due.
TEST(LoadModel, SmallerCountLeavesTheRestUnread) {
  const std::string text = "1\r1,2,3,4,5,6\r\"never\",x\r\x1a";
  DataReader reader(text);
  const EdgeTable t = load_model(reader);
  EXPECT_EQ(t.edge_count, 1);
  EXPECT_EQ(edges_of(t), (std::vector<Edge>{{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(reader.position(), text.find('"'));
}

// The count itself is the single item read, and each array checked still has its unused slot 0.
TEST(LoadModel, CountZeroReadsNoEdge) {
  const std::string text = "0\r\x1a";
  DataReader reader(text);
  const EdgeTable t = load_model(reader);
  EXPECT_EQ(t.edge_count, 0);
  EXPECT_EQ(t.x1.size(), 1u);
  EXPECT_EQ(t.rz2.size(), 1u);
  EXPECT_EQ(reader.items_read(), 1);
}

// Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; other fractions go to the
// nearest integer, as -7.51 does to -8.
TEST(LoadModel, ValuesAreRoundedTiesToEven) {
  DataReader reader("1\r2.5,3.5,-2.5,0.5,1.49,-7.51\r\x1a");
  EXPECT_EQ(edges_of(load_model(reader)), (std::vector<Edge>{{2, 4, -2, 0, 1, -8}}));
}

// One text and the numbers its items must give, in order. The stream operator makes control
// characters visible in the test output.
struct ItemCase {
  std::string text;
  std::vector<double> values;
  friend std::ostream& operator<<(std::ostream& out, const ItemCase& c) {
    return out << testing::PrintToString(c.text);
  }
};

class ReadDataNumber : public testing::TestWithParam<ItemCase> {};

TEST_P(ReadDataNumber, ReadsEachItem) {
  DataReader reader(GetParam().text);
  std::vector<double> values;
  // Asks for exactly as many items as are expected, because one more read at the end of the data
  // would stop the program.
  for (std::size_t i = 0; i < GetParam().values.size(); ++i) {
    values.push_back(reader.read_data_number());
  }
  EXPECT_EQ(values, GetParam().values);
}

// The cases cover blanks around numbers, empty items that read as 0, exponents written with E or
// d, and line feeds next to a number. Characters after a valid start are ignored: "12abc" gives
// 12, and "&778" gives 63 because 8 ends the octal digits 77.
INSTANTIATE_TEST_SUITE_P(
    Items, ReadDataNumber,
    testing::Values(
        ItemCase{"  12 ,\t-3  \r 7\r\x1a", {12, -3, 7}}, ItemCase{"1,,2\r,\r\x1a", {1, 0, 2, 0, 0}},
        ItemCase{"1E2,2.5d1,12abc,+7,.5,-0.25e+1\r\x1a", {100, 25, 12, 7, 0.5, -2.5}},
        ItemCase{"\n3,4\n,5 x\r\x1a", {3, 4, 5}},
        ItemCase{"&HFF,&h1f,&O17,&q7,&B101,&b11\r\x1a", {255, 31, 15, 7, 5, 3}},
        // After "&" and any other character the base is 8, that character its first digit.
        ItemCase{"&17,&7,&0,&778\r\x1a", {15, 7, 0, 63}},
        // Blanks before the end marker make one last empty item.
        ItemCase{"5, \x1a", {5, 0}}));

// The position stays at 1, the index of the marker, so a further read would find the end again.
TEST(ReadDataNumber, EndMarkerStaysUnread) {
  DataReader reader("5\x1a");
  EXPECT_EQ(reader.read_data_number(), 5);
  EXPECT_EQ(reader.position(), 1u);
}

struct ErrorCase {
  const char* text;
  int code;
  friend std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << testing::PrintToString(std::string(c.text)) << " -> " << c.code;
  }
};

class LoadError : public testing::TestWithParam<ErrorCase> {};

// The message must begin with "Error" and the code: searching backwards from position 0 can only
// match at the very start, which makes it a prefix test.
TEST_P(LoadError, StopsWithTheCode) {
  const console::RunResult result = run_loading(GetParam().text);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, GetParam().code);
  EXPECT_EQ(result.message.rfind("Error " + std::to_string(GetParam().code), 0), 0u)
      << result.message;
}

// Code 6 is reached in two ways: a plain number such as 32768 converts well but does not fit 16
// bits, while a "&" number such as &H10000, which is 65536, already overflows during conversion. A
// count of -1 fits 16 bits and is refused afterwards with code 9.
INSTANTIATE_TEST_SUITE_P(
    Errors, LoadError,
    testing::Values(ErrorCase{"2\r1,2,3,4,5,6\r\x1a", 4},  // fewer items than the count
                    ErrorCase{"1\r1,2,3,4,5\x1a", 4},      // last item runs into the marker
                    ErrorCase{"2\r1,2,3,4,5,6\r", 4},      // no marker, text just ends
                    ErrorCase{"", 4},
                    ErrorCase{"1\r\"1\",2,3,4,5,6\r\x1a", 2},  // quoted items are never numbers
                    ErrorCase{"1\r1,2, \"3,4,5,6\r\x1a", 2},   // unclosed quote
                    ErrorCase{"1\r1,2,x3,4,5,6\r\x1a", 2},     // no digit
                    ErrorCase{"1\r1,2,-,4,5,6\r\x1a", 2}, ErrorCase{"1\r1,2,.E5,4,5,6\r\x1a", 2},
                    ErrorCase{"1\r1,2,&,4,5,6\r\x1a", 2}, ErrorCase{"1\r1,2,&H,4,5,6\r\x1a", 2},
                    ErrorCase{"1\r1,2,&9,4,5,6\r\x1a", 2},     // 9 is no octal digit
                    ErrorCase{"-1\r\x1a", 9},                  // negative count
                    ErrorCase{"1\r1,2,32768,4,5,6\r\x1a", 6},  // beyond 16 bits
                    ErrorCase{"1\r1,2,-32769,4,5,6\r\x1a", 6},
                    ErrorCase{"1\r1,2,&H10000,4,5,6\r\x1a", 6}, ErrorCase{"1e6\r\x1a", 6},
                    // "&" words beyond 16 bits in every base, however they would wrap
                    ErrorCase{"1\r1,2,&HFFFFFFFF,4,5,6\r\x1a", 6},
                    ErrorCase{"1\r1,2,&H123456789ABCDEF,4,5,6\r\x1a", 6},
                    ErrorCase{"1\r1,2,&O200000,4,5,6\r\x1a", 6},
                    ErrorCase{"1\r1,2,&B10000000000000000,4,5,6\r\x1a", 6},
                    ErrorCase{"1\r1,2,&200000,4,5,6\r\x1a", 6}));

// Both ends of the range load, and rounding comes before storing: -32767.5 becomes -32768 and
// 32766.5 becomes 32766. "&" numbers are 16-bit words read as signed, so &HFFFF (65535) gives -1
// and &O77777 gives 32767.
TEST(LoadModel, LimitsOfSixteenBitsAreKept) {
  DataReader reader("1\r32767,-32768,-32767.5,32766.5,&HFFFF,&O77777\r\x1a");
  EXPECT_EQ(edges_of(load_model(reader)),
            (std::vector<Edge>{{32767, -32768, -32768, 32766, -1, 32767}}));
  // Leading zeros do not count as overflow: &H00008000 is still the word 8000, which reads as
  // -32768.
  DataReader words("1\r&H00008000,&177777,&B1111111111111111,&Q100000,&h7fff,&0\r\x1a");
  EXPECT_EQ(edges_of(load_model(words)), (std::vector<Edge>{{-32768, -1, -1, -32768, 32767, 0}}));
}

}  // namespace
}  // namespace wirebox
