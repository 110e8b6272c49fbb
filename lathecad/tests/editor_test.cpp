// The turning editor's parameter table (modes 0, 1, 3, 4), the view keys of
// its main loop, its letter keys and the free block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lathe_editor.h"

namespace lathe {
namespace {

using cad::ed;

constexpr const char* kParams = "c:\\kalniro\\saprtok\\tekpar.dat";

std::vector<std::string> table(int n) {
  std::vector<std::string> t;
  for (int k = 1; k <= n; ++k) t.push_back("P" + std::to_string(k));
  return t;
}

std::string lines(const std::vector<std::string>& t) {
  std::string s;
  for (const std::string& l : t) s += l + "\r\n";
  return s;
}

class LatheEditor : public ::testing::Test {
 protected:
  void SetUp() override { test::started_lathe_editor(); }
  // One pass with the pointer in the drawing area and one key queued,
  // then what a field it opens is typed.
  static void key(char c, std::string_view typed = {}) {
    plat::testing::push_key(c);
    if (!typed.empty()) plat::testing::push_text(typed);
    test::pass_at(300, 300);
  }
  static void ext_key(int scan) {
    plat::testing::push_ext_key(scan);
    test::pass_at(300, 300);
  }
};

TEST_F(LatheEditor, LoadKeepsTwentyNineTextsAndDerivesTheLatheNumbers) {
  auto t = table(35);
  t[8] = "X1.5";    // P9 allowance
  t[9] = "X2";      // P10 depth per pass
  t[10] = "da";     // P11: a word gives 0
  t[11] = "R-1";    // P12
  t[15] = "P0.5";   // P16 pause
  t[17] = "Z500";   // P18 changes no view
  ASSERT_TRUE(plat::file_write_all(kParams, lines(t)));
  ed.view.width = 250;
  cad::parameter_table(0);
  EXPECT_EQ(ed.params.p[1], "P1");
  EXPECT_EQ(ed.params.p[29], "P29");
  EXPECT_FLOAT_EQ(ed.num.allowance, 1.5f);
  EXPECT_FLOAT_EQ(ed.num.depth_per_pass, 2.0f);
  EXPECT_FLOAT_EQ(ed.num.cutter_diameter, 0.0f);
  EXPECT_FLOAT_EQ(ed.num.start_z, -1.0f);
  EXPECT_FLOAT_EQ(ed.num.pause, 0.5f);
  EXPECT_EQ(ed.view.width, 1000);
  EXPECT_EQ(ed.view.height, 750);
  EXPECT_EQ(ed.axes.letter[0], "Z");
  EXPECT_EQ(ed.axes.letter[1], "X");
  EXPECT_EQ(ed.axes.letter[3], "K");
  EXPECT_EQ(ed.axes.letter[4], "I");

  // Mode 1 writes P1..P29 only: the longer file is cut to 29 lines.
  cad::parameter_table(1);
  t.resize(29);
  EXPECT_EQ(test::file(kParams), lines(t));
}

TEST_F(LatheEditor, PanelModesDrawAndSave) {
  auto t = table(29);
  t[0] = "G90";
  ASSERT_TRUE(plat::file_write_all(kParams, lines(t)));
  cad::parameter_table(0);
  ed.params.p[1] = "G91";
  cad::parameter_table(3);  // panel only
  EXPECT_EQ(plat::testing::row_text(3).substr(0, 4), "G91 ");
  EXPECT_EQ(plat::testing::row_text(27).substr(0, 4), "P25 ");
  EXPECT_EQ(plat::testing::row_text(28).substr(0, 4), " G1 ");
  EXPECT_EQ(test::file(kParams), lines(t));
  ed.params.p[2] = "G95";
  cad::parameter_table(4);  // panel, then P1..P29 saved
  EXPECT_EQ(plat::testing::row_text(4).substr(0, 4), "G95 ");
  t[0] = "G91";
  t[1] = "G95";
  EXPECT_EQ(test::file(kParams), lines(t));
  cad::parameter_table(2);  // not a lathe mode: nothing
  EXPECT_EQ(test::file(kParams), lines(t));
}

TEST_F(LatheEditor, MissingParameterFileStartsEmpty) {
  EXPECT_EQ(ed.params.p[1], "");
  EXPECT_EQ(ed.view.width, 1000);
  EXPECT_FALSE(plat::file_exists(kParams));
  // The drawing file is started as a new form's.
  EXPECT_EQ(test::file("c:\\kalniro\\saprtok\\saprbuf.dat"),
            " 1             0             0             0             600           1"
            "             1             0             0             40            0"
            "             0             0             0             0 \r\n");
}

TEST_F(LatheEditor, ZoomKeysHalveAndDoubleTheView) {
  struct Step {
    char key;
    i16 width, height;
    float grid;
    i16 origin_x;
  };
  // The world Z under column 320 stays there: -438 at the start.
  const Step in[] = {{'=', 500, 375, 10, 881},     {'=', 250, 188, 5, 1441},
                     {'=', 125, 94, 2.5f, 2563},   {'=', 62, 46, 1.25f, 4841},
                     {'=', 31, 23, 0.625f, 9363},  {'=', 31, 23, 0.625f, 9363}};
  for (const Step& s : in) {
    key(s.key);
    EXPECT_EQ(ed.view.width, s.width);
    EXPECT_EQ(ed.view.height, s.height) << s.width;
    EXPECT_FLOAT_EQ(ed.view.grid_step, s.grid) << s.width;
    EXPECT_EQ(ed.view.origin_x, s.origin_x) << s.width;
    EXPECT_EQ(ed.view.origin_y, 40);
  }
}

TEST_F(LatheEditor, ZoomOutStopsAt8000) {
  for (const i16 w : {2000, 4000, 8000, 8000}) {
    key('-');
    EXPECT_EQ(ed.view.width, w);
    EXPECT_EQ(ed.view.height, plat::cint(w * 480.0f / 640.0f));
  }
  EXPECT_FLOAT_EQ(ed.view.grid_step, 160.0f);
}

TEST_F(LatheEditor, GridKeysNeverLeaveAStepThatDividesByZero) {
  key('+');
  EXPECT_FLOAT_EQ(ed.view.grid_step, 40.0f);
  key('_');
  key('_');
  EXPECT_FLOAT_EQ(ed.view.grid_step, 10.0f);
  key('_');  // 5 would give 200 steps across: doubled back
  EXPECT_FLOAT_EQ(ed.view.grid_step, 10.0f);
  // Zoomed in to a fractional step, "_" still leaves a positive one.
  for (int i = 0; i < 5; ++i) key('=');
  EXPECT_FLOAT_EQ(ed.view.grid_step, 0.3125f);
  key('_');
  EXPECT_GT(ed.view.grid_step, 0.0f);
  EXPECT_LE(ed.view.width / ed.view.grid_step, 100.0f);
}

TEST_F(LatheEditor, ArrowKeysPanWithinTheirLimits) {
  constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
  ext_key(kUp);
  EXPECT_EQ(ed.view.origin_y, 25);
  for (const int y : {125, 225, 325, 425, 446, 446}) {
    ext_key(kDown);
    EXPECT_EQ(ed.view.origin_y, y);
  }
  for (const int x : {700, 800, 900, 1000, 1000}) {
    ext_key(kRight);
    EXPECT_EQ(ed.view.origin_x, x);
  }
  for (int i = 0; i < 13; ++i) ext_key(kLeft);
  EXPECT_EQ(ed.view.origin_x, -200);
  // The letters with those codes are no cursor keys ("K" is the free
  // block, "H" "P" "M" nothing).
  key('K', "\x1b");  // Esc cancels the free block's field
  key('H');
  key('P');
  key('M');
  EXPECT_EQ(ed.view.origin_x, -200);
  EXPECT_EQ(ed.view.origin_y, 446);
}

TEST_F(LatheEditor, LetterKeysEditTheirParameters) {
  auto t = table(29);
  ASSERT_TRUE(plat::file_write_all(kParams, lines(t)));
  cad::parameter_table(0);
  key('=');
  ASSERT_EQ(ed.view.width, 500);
  // "t" saves only: the zoom stays.
  key('T', "0\r");
  EXPECT_EQ(ed.params.p[7], "P70");
  EXPECT_EQ(ed.view.width, 500);
  t[6] = "P70";
  EXPECT_EQ(test::file(kParams), lines(t));
  // "l" saves and reloads: the view width is back at 1000.
  key('L', "5\r");
  EXPECT_EQ(ed.params.p[8], "P85");
  EXPECT_EQ(ed.view.width, 1000);
  // "d" cancelled leaves everything.
  key('d', "\x1b");
  EXPECT_EQ(ed.params.p[11], "P11");
  // Keys the turning editor does not have ("f", "F", "g", "s") do nothing.
  const std::string saved = test::file(kParams);
  for (const char c : {'f', 'F', 'g', 's', 'w'}) key(c);
  EXPECT_EQ(test::file(kParams), saved);
  EXPECT_EQ(plat::testing::row_text(29).rfind("Выбирите нужную опцию меню!", 0), 0u);
}

TEST_F(LatheEditor, FreeBlockIsAppendedAsTypedAndEscAppendsNothing) {
  const std::string program = "c:\\kalniro\\saprtok\\program.dat";
  ASSERT_TRUE(plat::file_write_all(program, "%\r\n"));
  key('k', "G0Z5\r");
  key('K', "\x1b");
  key('K', "M3\r");
  // A work file that holds no numbered block: the numbers start at the
  // step (they started at 0 before, and the lathe ends its run at N0).
  EXPECT_EQ(test::file(program), "%\r\nN2G0Z5\r\nN4M3\r\n");
  EXPECT_EQ(ed.block.n, 6);
}

}  // namespace
}  // namespace lathe
