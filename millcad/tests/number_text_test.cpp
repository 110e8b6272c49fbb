// Number text of the work files, print lines and the item reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "cad/base.h"
#include "plat/testing.h"

namespace cad {
namespace {

struct TextCase {
  float value;
  const char* text;
};

TEST(NumberText, WorkedValuesAndTies) {
  const TextCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {12.5f, " 12.5"},
      {-0.5f, "-.5"},
      {100.0f, " 100"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.1f, " .1"},
      {0.0001f, " .0001"},
      {0.0012345f, " .0012345"},
      {0.00012345f, " 1.2345E-04"},
      {1.5E-7f, " 1.5E-07"},
      {1E-8f, " 1E-08"},
      {1.0f / 3.0f, " .3333333"},
      {2000.0f / 3.0f, " 666.6667"},
      {1234567.8f, " 1234568"},
      // Exact ties round away from zero (a printf conversion gives 1234566).
      {1234566.5f, " 1234567"},
      {-1234566.5f, "-1234567"},
      {2345678.5f, " 2345679"},
      {0.5f, " .5"},
      {-3.0f, "-3"},
      // A carry through every digit gains a digit.
      {999999.96875f, " 1000000"},
      // The last digit at 10^-7 stays fixed; below it, exponent form.
      {1E-7f, " .0000001"},
      {9999999.0f, " 9999999"},
      {1E20f, " 1E+20"},
      {-2.5E-12f, "-2.5E-12"},
      {FLT_MAX, " 3.402823E+38"},
      {1.401298E-45f, " 1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, NoNumberWrittenAsOneThatReadsBack) {
  EXPECT_EQ(number_text(INFINITY), " 3.402823E+38");
  EXPECT_EQ(number_text(-INFINITY), "-3.402823E+38");
  EXPECT_EQ(number_text(NAN), " 0");
}

TEST(NumberText, IntegersAndShortForms) {
  EXPECT_EQ(number_text(std::int32_t{0}), " 0");
  EXPECT_EQ(number_text(std::int32_t{24}), " 24");
  EXPECT_EQ(number_text(std::int32_t{-7}), "-7");
  EXPECT_EQ(number_text(INT32_MIN), "-2147483648");
  EXPECT_EQ(short_text(std::int32_t{24}), "24");
  EXPECT_EQ(short_text(std::int32_t{-3}), "-3");
  EXPECT_EQ(short_text(12.5f), "12.5");
  EXPECT_EQ(short_text(-3.0f), "-3");
  EXPECT_EQ(short_text(-0.0f), "0");
  EXPECT_EQ(short_text(0.25f), ".25");
}

TEST(RoundToThousandth, ReadOutAndProgramWordValues) {
  const TextCase cases[] = {
      {-0.0004f, "0"},       // not "-0"
      {-0.0006f, "-.001"},   // never the exponent form of a single's error
      {12.0625f, "12.062"},  // ties go to even
      {12.1875f, "12.188"},
      {0.0005f, ".001"},     // the single lies just above 0.0005
      {1.2344f, "1.234"},
      {-7.5f, "-7.5"},
      {4096.0625f, "4096.062"},
      {-4096.1875f, "-4096.188"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(short_text(round_to_thousandth(c.value)), c.text) << c.value;
  EXPECT_FALSE(std::signbit(round_to_thousandth(-0.0004f)));
  EXPECT_EQ(plat::format_picture("#####.###", round_to_thousandth(-0.0004f)),
            "    0.000");
  // Stored once: the result is the single nearest the thousandth.
  EXPECT_EQ(round_to_thousandth(12.0625f), 12.062f);
}

TEST(PrintLine, ZonesAndItems) {
  // A drawing record: every item starts a 14-column zone.
  PrintLine rec;
  rec.num(std::int32_t{0}).comma().num(std::int32_t{0}).comma().num(12.5f).comma();
  rec.num(-3.0f).comma().num(0.0f);
  EXPECT_EQ(rec.end(), " 0" + std::string(13, ' ') + "0" + std::string(13, ' ') +
                           "12.5" + std::string(9, ' ') + "-3" + std::string(13, ' ') +
                           "0 \r\n");
  // An item filling its zone exactly pads a whole zone (1 to 14 blanks).
  PrintLine full;
  full.str("12345678901234").comma().str("x").comma();
  EXPECT_EQ(full.text, "12345678901234" + std::string(14, ' ') + "x" + std::string(13, ' '));
  EXPECT_EQ(PrintLine().num(12.5f).end(), " 12.5 \r\n");
  EXPECT_EQ(PrintLine().str("P1 G90").end(), "P1 G90\r\n");
}

TEST(PrintLine, NewDrawingLineIs199Characters) {
  const float v[15] = {1, 0, 0, 0, 320, 1, 1, 0, 0, 240, 0, 0, 0, 0, 0};
  PrintLine line;
  for (int i = 0; i < 15; ++i) {
    line.num(static_cast<std::int32_t>(v[i]));
    if (i < 14) line.comma();
  }
  const std::string text = line.end();
  ASSERT_EQ(text.size(), 201u);
  EXPECT_EQ(text.substr(199), "\r\n");
  EXPECT_EQ(text.substr(196, 3), " 0 ");
  EXPECT_EQ(text.substr(56, 5), " 320 ");
}

TEST(ItemReader, NumbersAcrossSeparators) {
  ItemReader r(" 0             0             12.5         -3             0 \r\n"
               " 1.234568E+07 \r\n"
               "\r\n   7,8 ,  -.5\n1E-08 \r\n");
  const float want[] = {0, 0, 12.5f, -3, 0, 1.234568E+07f, 7, 8, -0.5f, 1E-08f};
  for (float w : want) {
    ASSERT_FALSE(r.at_end());
    EXPECT_EQ(r.number(), w);
  }
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.number(), 0.0f);  // past the end: nothing, no fault
}

TEST(ItemReader, CommaFormAndValuePerLineReadTheSame) {
  const float values[] = {1, 12.5f, -3, 0.0001f, 12345678, 1.0f / 3.0f};
  PrintLine comma_form;
  std::string per_line;
  for (float v : values) {
    comma_form.num(v).comma();
    per_line += PrintLine().num(v).end();
  }
  ItemReader a(comma_form.end()), b(per_line);
  for (float v : values) {
    const float text_value = std::stof(number_text(v));
    EXPECT_EQ(a.number(), text_value);
    EXPECT_EQ(b.number(), text_value);
  }
  EXPECT_TRUE(a.at_end());
  EXPECT_TRUE(b.at_end());
}

TEST(ItemReader, TextItems) {
  ItemReader r("  P5 S800   \r\nG01,X12\r\n\r\nlast\nZ\x1a junk");
  EXPECT_EQ(r.text(), "P5 S800   ");  // leading blanks skipped, trailing kept
  EXPECT_EQ(r.text(), "G01");         // a comma splits a text
  EXPECT_EQ(r.text(), "X12");
  EXPECT_EQ(r.text(), "");            // an empty line is an empty text
  EXPECT_EQ(r.text(), "last");
  EXPECT_FALSE(r.at_end());
  EXPECT_EQ(r.text(), "Z");
  EXPECT_TRUE(r.at_end());            // the end-of-file mark ends the data
}

TEST(ItemReader, OutOfRangeAndJunkNeverFault) {
  ItemReader r("1E+40 -1E+40 abc 12abc ,");
  EXPECT_EQ(r.number(), FLT_MAX);
  EXPECT_EQ(r.number(), -FLT_MAX);
  EXPECT_EQ(r.number(), 0.0f);
  EXPECT_EQ(r.number(), 12.0f);
  EXPECT_EQ(r.number(), 0.0f);  // an empty item before the comma
  EXPECT_TRUE(r.at_end());
}

TEST(ItemReader, OpenReader) {
  plat::testing::init_headless("test");
  ASSERT_TRUE(plat::file_write_all("c:\\sklad\\a.dat", " 5 \r\n"));
  ItemReader r{std::string()};
  ASSERT_TRUE(open_reader("c:\\sklad\\a.dat", r));
  EXPECT_EQ(r.number(), 5.0f);
  EXPECT_FALSE(open_reader("c:\\sklad\\none.dat", r));
}

}  // namespace
}  // namespace cad
