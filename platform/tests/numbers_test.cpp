// Numeric conventions: CINT/CLNG ties and saturation, INT/FIX, integer
// division, VAL, picture formats and the text helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plat/platform.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct RoundCase {
  double x;
  std::int32_t cint, clng;
};

TEST(Numbers, CintClngRoundHalfToEvenAndSaturate) {
  const RoundCase cases[] = {
      {0.5, 0, 0},          {1.5, 2, 2},          {2.5, 2, 2},
      {3.5, 4, 4},          {-0.5, 0, 0},         {-1.5, -2, -2},
      {-2.5, -2, -2},       {2.4999, 2, 2},       {2.5001, 3, 3},
      {-2.5001, -3, -3},    {0.49999999999999994, 0, 0},
      {32767.4, 32767, 32767},   {32767.5, 32767, 32768},
      {-32768.5, -32768, -32768}, {40000, 32767, 40000},
      {-40000, -32768, -40000},  {2147483647.5, 32767, 2147483647},
      {-2147483648.5, -32768, -2147483647 - 1}, {1e300, 32767, 2147483647},
      {-1e300, -32768, -2147483647 - 1}, {kInf, 32767, 2147483647},
      {-kInf, -32768, -2147483647 - 1},  {kNaN, 0, 0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(plat::cint(c.x), c.cint) << c.x;
    EXPECT_EQ(plat::clng(c.x), c.clng) << c.x;
  }
}

// Every quarter step over the 16-bit range and beyond, and the neighbours of
// the halves, round as the nearest integer with ties to even.
TEST(Numbers, CintClngAgreeWithNearestEvenOverTheirRange) {
  for (double x = -40000; x <= 40000; x += 0.25)
    for (const double v : {x, std::nextafter(x, -kInf), std::nextafter(x, kInf)}) {
      const double r = std::nearbyint(v);
      ASSERT_EQ(plat::clng(v), std::int32_t(r)) << v;
      ASSERT_EQ(plat::cint(v), std::int16_t(std::clamp(r, -32768.0, 32767.0))) << v;
    }
  for (const double v : {1073741823.5, 1073741824.5, -1073741824.5, 2147483646.5, -2147483647.5})
    EXPECT_EQ(plat::clng(v), std::int32_t(std::nearbyint(v))) << v;
}

TEST(Numbers, IntFixAndIntegerDivision) {
  EXPECT_EQ(plat::qint(-1.5), -2);
  EXPECT_EQ(plat::qint(1.5), 1);
  EXPECT_EQ(plat::qint(-2.0), -2);
  EXPECT_EQ(plat::fix(-1.5), -1);
  EXPECT_EQ(plat::fix(1.9), 1);
  struct {
    std::int32_t a, b, q;
  } const div[] = {{7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 3}, {5, 0, 0}, {0, 0, 0},
                   {std::numeric_limits<std::int32_t>::min(), -1,
                    std::numeric_limits<std::int32_t>::max()}};
  for (const auto& d : div) EXPECT_EQ(plat::idiv(d.a, d.b), d.q) << d.a << " \\ " << d.b;
}

struct ValCase {
  const char* text;
  double value;
};

TEST(Numbers, ValReadsTheLeadingNumber) {
  const ValCase cases[] = {
      {"12", 12},        {"  12.5", 12.5},   {"-3.25", -3.25},  {"+.5", 0.5},
      {"1 2 3", 123},    {"- 5", -5},        {"1.2.3", 1.2},    {".5.", 0.5},
      {"1E3", 1000},     {"1e+2", 100},      {"1D-2", 0.01},    {"2.5e", 2.5},
      {"2.5E-", 2.5},    {"3,5", 3},         {"12abc", 12},     {"X12", 0},
      {"abc", 0},        {"", 0},            {"-", 0},          {".", 0},
      {"&H1F", 31},      {"&hff", 255},      {"&HFFFF", -1},    {"&H8000", -32768},
      {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&O17", 15},     {"&17", 15},
      {"&H", 0},         {"\t7", 7},         {"1e400", std::numeric_limits<double>::max()},
      {"G1X10", 0},      {"10.000 20", 10.00020},
  };
  for (const ValCase& c : cases) EXPECT_DOUBLE_EQ(plat::val(c.text), c.value) << '"' << c.text << '"';
}

struct PictureCase {
  const char* picture;
  double value;
  const char* text;
};

// The read-outs print with PRINT USING pictures.  A negative value that
// rounds to zero keeps its sign ("   -0.000"); the zero before the point is
// printed when the digit positions leave room for it.
TEST(Numbers, PictureFormats) {
  const PictureCase cases[] = {
      {"#####.###", 12.3456, "   12.346"},
      {"#####.###", -12.3456, "  -12.346"},
      {"#####.###", 0, "    0.000"},
      {"#####.###", -0.0004, "   -0.000"},
      {"#####.###", 0.0005, "    0.001"},  // the double lies just above the half
      {"#####.###", 1.0005, "    1.000"},  // ... and here just below it
      {"#####.###", 99999.9994, "99999.999"},
      {"#####.###", -9999.9994, "-9999.999"},
      {"#####.###", 99999.9996, "%100000.000"},
      {"#####.###", -12345, "%-12345.000"},
      {"#####.###", 123456, "%123456.000"},
      {"#.##", 0.125, "0.13"},             // exact half: away from zero
      {"#.##", -0.125, "-.13"},            // no room for the zero
      {".##", 0.5, ".50"},
      {"####", 1234.5, "1235"},
      {"####", -2.5, "  -3"},
      {"####", 0, "   0"},
      {"####", 12345, "%12345"},
      {"###", 500, "500"},
      {"##.##", 1.5, " 1.50"},
      {"##.##", 99.996, "%100.00"},
      {"X#####.##", 3.14159, "X    3.14"},
      {"Y#####.##", -250, "Y -250.00"},
      {"W##.#", 0.25, "W 0.3"},
      {"+##.##", 2.4, " +2.40"},
      {"+##.##", -68.95, "-68.95"},
      {"##.##-", -68.95, "68.95-"},
      {"##.##-", 2.4, " 2.40 "},
      {"####", kNaN, "   0"},
  };
  for (const PictureCase& c : cases)
    EXPECT_EQ(plat::format_picture(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(Numbers, UpperCaseAndTrim) {
  EXPECT_EQ(plat::ucase("abcXyz1.dat"), "ABCXYZ1.DAT");
  EXPECT_EQ(plat::ucase("фреза x"_cp), "фреза X"_cp);  // Cyrillic stays as it is
  EXPECT_EQ(plat::ltrim("  a b  "), "a b  ");
  EXPECT_EQ(plat::rtrim("  a b  "), "  a b");
  EXPECT_EQ(plat::ltrim("   "), "");
  EXPECT_EQ(plat::rtrim(""), "");
}

}  // namespace
