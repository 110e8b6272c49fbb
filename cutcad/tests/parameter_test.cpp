// The cutting parameter table: the numbers it derives and the hint boxes of
// the panel rows.
#include <gtest/gtest.h>

#include <string>

#include "fresh_cutcad.h"

namespace {

using cad::ed;
using cutcad::test::kParameterFile;

class Parameters : public ::testing::Test {
 protected:
  void SetUp() override { cutcad::test::fresh_cutcad(); }
  static void load(const std::string& lines) {
    ASSERT_TRUE(plat::file_write_all(kParameterFile, lines));
    cad::parameter_table(0);
  }
};

TEST_F(Parameters, DerivesTheCuttingNumbers) {
  load("G91\r\nG17\r\nG54\r\nM3\r\nS1\r\nF2\r\nT1\r\nD1\r\nW7\r\nL5\r\nD3\r\nR2\r\nZ-10\r\n"
       "V2\r\nQ20\r\nP1.5\r\nM40\r\nL640\r\nHne\r\nM20\r\nG81\r\nP 2\r\nS1.5\r\nG71\r\n%1\r\n");
  const cad::ParameterNumbers& n = ed.num;
  EXPECT_EQ(n.abs_code, 91.0f);
  EXPECT_EQ(n.cutter_diameter, 3.0f);  // the kerf width
  EXPECT_EQ(ed.offset.width, 3.0f);
  EXPECT_EQ(n.start_z, 2.0f);
  EXPECT_EQ(n.end_z, -10.0f);
  EXPECT_EQ(n.z_step, 2.0f);
  EXPECT_EQ(n.safe_z, 20.0f);
  EXPECT_EQ(n.pause, 1.5f);
  EXPECT_EQ(n.cycle_code, 81.0f);
  EXPECT_EQ(n.process_kind, 2.0f);
  EXPECT_EQ(n.safe_distance, 1.5f);
  EXPECT_EQ(n.lowering_code, 71.0f);
  EXPECT_EQ(ed.view.width, 640);
  EXPECT_EQ(ed.view.height, 480);
  // P9 and P10 mean nothing in the cutting editor.
  EXPECT_EQ(n.allowance, 0.0f);
  EXPECT_EQ(n.depth_per_pass, 0.0f);
}

TEST_F(Parameters, ViewWidthAndProcessKindFromTheirTexts) {
  struct Case {
    const char* p18;
    const char* p22;
    int width;
    float kind;
  };
  const Case cases[] = {
      {"X0", "P 2", 1000, 2}, {"L-5", "K2", 1000, 2}, {"X320", "P0", 320, 0},
      {"X", "P1", 1000, 1},   {"", "", 1000, 0},      {"L1500.4", "X 7", 1500, 7},
  };
  for (const Case& c : cases) {
    std::string lines;
    for (int k = 1; k <= 30; ++k)
      lines += std::string(k == 18 ? c.p18 : k == 22 ? c.p22 : "G0") + "\r\n";
    load(lines);
    EXPECT_EQ(ed.view.width, c.width) << c.p18;
    EXPECT_EQ(ed.num.process_kind, c.kind) << c.p22;
  }
}

// The hint box of row r: x 52, y r * 16 - 18, 18 high, 9 pixels a character
// of the text with its trailing blanks.
TEST_F(Parameters, HintBoxesAreAsWideAsTheirTexts) {
  struct Case {
    int row;
    const char* text;
  };
  const Case cases[] = {
      {12, "10.Резерв  "},
      {13, "11.Ширина реза (диаметр луча) "},
      {25, "23.Небольшое безопасное растояние до контура при подходе к нему  "},
      {28, "G00,01,02,03.Задается клавишами 0,1,2,3 при рисовании контура "},
  };
  for (const Case& c : cases) {
    cad::show_parameter_hint(1, static_cast<cad::i16>(c.row));
    const std::string text = plat::testing::row_text(c.row);
    const std::string expected = c.text;
    EXPECT_EQ(text.substr(8, expected.size()), expected) << c.row;
    // Code page 866 bytes: one per character.
    int chars = 0;
    for (unsigned char b : expected) chars += (b & 0xC0) != 0x80;
    const int right = 52 + 9 * chars, top = c.row * 16 - 18;
    // The dark bottom edge (below the text row) ends at the right edge.
    EXPECT_EQ(plat::point(right, top + 18), 2) << c.row;
    EXPECT_EQ(plat::point(right + 1, top + 18), 0) << c.row;
    EXPECT_EQ(plat::point(60, top), 7) << c.row;  // the light top edge
    EXPECT_EQ(plat::point(60, top - 1), 0) << c.row;
    cad::show_parameter_hint(2, 0);
    EXPECT_EQ(plat::point(right, top + 18), 0) << c.row;
  }
}

}  // namespace
