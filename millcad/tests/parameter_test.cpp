// The parameter table: loading tekpar.dat, the numbers, axis letters and
// view width derived from it, the bytes it is saved as, the panel and its
// hints, the drilling-cycle text, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "fresh_editor.h"

namespace {

using cad::ed;

// Tests write their input to this path before a load and read it back after a save, so it must be
// the path parameter_table itself uses.
const char* const kParams = "c:\\kalniro\\saprfrez\\tekpar.dat";

// The last text gets a line end too, so the result can be compared byte for byte with a saved file
// as well as loaded.
std::string lines(const std::vector<std::string>& texts) {
  std::string s;
  for (const auto& t : texts) s += t + "\r\n";
  return s;
}

// A full table as the operator keeps it.
std::vector<std::string> full_table() {
  // Entry k-1 here is parameter k: "X300" at index 17 is P18. Four of the last five entries have a
  // leading blank, which loading drops, so a saved copy differs from this table there.
  return {"G91", "G19", "G54", "M3",  "S1000", "F100", "T1",  "D1",
          "W1",  "L2",  "D10", "R2",  "Z-10",  "V2",   "Q5",  "P1",
          "M40", "X300", "Hne", "M20", "R10",  "A5",   "S3",  "Rez",
          "%123", " 2", " 41", " 251", " 32", "X"};
}

class ParameterTable : public ::testing::Test {
 protected:
  void SetUp() override { cad::test::fresh_editor(); }
  // The read is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value; after a failed read the caller still goes on to compare.
  static std::string file() {
    std::string bytes;
    EXPECT_TRUE(plat::file_read_all(kParams, bytes));
    return bytes;
  }
};

TEST_F(ParameterTable, LoadDerivesNumbersLettersAndViewAndSavesTheSameBytes) {
  auto table = full_table();
  table[25] = "2";  // leading blanks are not part of a text item
  table[26] = "41";
  table[27] = "251";
  table[28] = "32";
  ASSERT_TRUE(plat::file_write_all(kParams, lines(table)));
  cad::parameter_table(0);
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(ed.params.p[k], table[k - 1]) << k;
  // Each number is what follows the letter in its text: P13 "Z-10" gives end_z -10, and P11 "D10"
  // sets both the cutter diameter and the offset width.
  EXPECT_EQ(ed.num.abs_code, 91);
  EXPECT_EQ(ed.num.allowance, 1);
  EXPECT_EQ(ed.num.depth_per_pass, 2);
  EXPECT_EQ(ed.num.cutter_diameter, 10);
  EXPECT_EQ(ed.offset.width, 10);
  EXPECT_EQ(ed.num.start_z, 2);
  EXPECT_EQ(ed.num.end_z, -10);
  EXPECT_EQ(ed.num.z_step, 2);
  EXPECT_EQ(ed.num.safe_z, 5);
  EXPECT_EQ(ed.num.blank_length, 300);
  EXPECT_EQ(ed.num.safe_distance, 3);
  EXPECT_EQ(ed.view.width, 300);
  // The height is three quarters of the width: 300 * 3 / 4 = 225.
  EXPECT_EQ(ed.view.height, 225);
  const std::array<std::string, 6> yzx{"Y", "Z", "X", "J", "K", "I"};
  EXPECT_EQ(ed.axes.letter, yzx);

  // With the loaded file gone, the comparison below can pass only if mode 1 writes all thirty
  // lines again.
  ASSERT_TRUE(plat::file_delete(kParams));
  cad::parameter_table(1);
  EXPECT_EQ(file(), lines(table));
}

// Only the exact texts "G18" and "G19" change the order; a lower-case letter, another number or an
// empty text falls back to X, Y, Z. I, J and K are reordered in step with their axes.
TEST_F(ParameterTable, PlaneTextGivesAxisLetters) {
  struct Case {
    const char* plane;
    std::array<std::string, 6> letters;
  } cases[] = {
      {"G17", {"X", "Y", "Z", "I", "J", "K"}},
      {"G18", {"X", "Z", "Y", "I", "K", "J"}},
      {"G19", {"Y", "Z", "X", "J", "K", "I"}},
      {"G20", {"X", "Y", "Z", "I", "J", "K"}},
      {"g18", {"X", "Y", "Z", "I", "J", "K"}},
      {"", {"X", "Y", "Z", "I", "J", "K"}},
  };
  for (const auto& c : cases) {
    // Blank letters keep the result of the preceding case from passing for this one.
    ed.axes.letter = {"", "", "", "", "", ""};
    ASSERT_TRUE(plat::file_write_all(kParams, lines({"G90", c.plane})));
    cad::parameter_table(0);
    EXPECT_EQ(ed.axes.letter, c.letters) << c.plane;
  }
}

// The width is rounded before it is tested: 0.6 becomes 1 and is kept, while 0.4 becomes 0 and,
// like a negative or absent number, gives the standard 1000. The tie 2000.5 goes to the even 2000.
// The height is rounded as well: 0.75 becomes 1.
TEST_F(ParameterTable, BlankLengthGivesViewWidth) {
  struct Case {
    const char* p18;
    int width, height;
  } cases[] = {
      {"X300", 300, 225}, {"X0", 1000, 750},   {"X-5", 1000, 750},
      {"X0.4", 1000, 750}, {"X0.6", 1, 1},     {"X", 1000, 750},
      {"X2000.5", 2000, 1500},
  };
  for (const auto& c : cases) {
    auto table = full_table();
    table[17] = c.p18;
    ASSERT_TRUE(plat::file_write_all(kParams, lines(table)));
    cad::parameter_table(0);
    EXPECT_EQ(ed.view.width, c.width) << c.p18;
    EXPECT_EQ(ed.view.height, c.height) << c.p18;
  }
}

TEST_F(ParameterTable, MissingFileGivesEmptyTextsStandardViewAndG17) {
  // Cleared first, so the X and K checked below must come from the load itself.
  ed.axes.letter = {"", "", "", "", "", ""};
  cad::parameter_table(0);
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(ed.params.p[k], "") << k;
  EXPECT_EQ(ed.view.width, 1000);
  EXPECT_EQ(ed.view.height, 750);
  EXPECT_EQ(ed.axes.letter[0], "X");
  EXPECT_EQ(ed.axes.letter[5], "K");
}

TEST_F(ParameterTable, ShortFileLoadsItsLinesAndLongFileThirty) {
  auto table = full_table();
  table.resize(25);
  ASSERT_TRUE(plat::file_write_all(kParams, lines(table)));
  cad::parameter_table(0);
  EXPECT_EQ(ed.params.p[25], "%123");
  for (int k = 26; k <= 30; ++k) EXPECT_EQ(ed.params.p[k], "") << k;

  auto longer = full_table();
  longer.push_back("extra");
  ASSERT_TRUE(plat::file_write_all(kParams, lines(longer)));
  cad::parameter_table(0);
  EXPECT_EQ(ed.params.p[30], "X");
}

TEST_F(ParameterTable, PanelSavesWriteTwentyFiveLines) {
  ASSERT_TRUE(plat::file_write_all(kParams, lines(full_table())));
  cad::parameter_table(0);
  cad::parameter_table(4);
  auto first25 = full_table();
  first25.resize(25);
  EXPECT_EQ(file(), lines(first25));
  // The panel shows P1..P25 on rows 3..27 and the motion label on row 28.
  EXPECT_EQ(plat::testing::row_text(3).substr(0, 6), "G91   ");
  // Parameter k stands on row k + 2, so P18 is on row 20.
  EXPECT_EQ(plat::testing::row_text(20).substr(0, 6), "X300  ");
  EXPECT_EQ(plat::testing::row_text(28).substr(0, 4), " G01");

  // Mode 2 takes the texts back from the screen (columns 1..5).
  plat::print_at(5, 1, "G55  ");
  cad::parameter_table(2);
  // The blanks that pad the screen field are not stored.
  EXPECT_EQ(ed.params.p[3], "G55");
  first25[2] = "G55";
  EXPECT_EQ(file(), lines(first25));
}

TEST_F(ParameterTable, HintBoxShowsAndRestores) {
  cad::draw_parameter_panel();
  const std::string before = plat::testing::row_text(13);
  // The row is a screen row, so 13 brings up the hint of P11. Its 16 characters at 9 pixels each
  // make the 144-pixel box, from x 52 to 196, and the top edge is at 13 * 16 - 18 = 190.
  cad::show_parameter_hint(1, 13);
  EXPECT_TRUE(
      plat::testing::row_text(13).substr(8).starts_with("11.Диаметр фрезы"));
  // Box 144 pixels wide at y 190: the outline's right edge is at x 196.
  EXPECT_EQ(plat::point(196, 200), 2);
  EXPECT_EQ(plat::point(52, 200), 7);
  EXPECT_EQ(plat::point(100, 190), 7);
  cad::show_parameter_hint(2, 0);
  EXPECT_EQ(plat::testing::row_text(13), before);
  EXPECT_EQ(plat::point(196, 200), 0);

  cad::show_parameter_hint(1, 26);
  EXPECT_TRUE(plat::testing::row_text(26).substr(8).starts_with("24.Резерв  "));
  // Both blanks count: the box is 99 pixels wide.
  EXPECT_EQ(plat::point(52 + 9 * 11, 26 * 16 - 18), 7);
  // One pixel past the right edge must be background, which rules out a wider box.
  EXPECT_EQ(plat::point(52 + 9 * 11 + 1, 26 * 16 - 18), 0);
  cad::show_parameter_hint(1, 28);  // another row replaces it
  EXPECT_TRUE(plat::testing::row_text(28).substr(8).starts_with("G00,01,02,03."));
  EXPECT_EQ(plat::testing::row_text(26).substr(8, 11), "           ");
  cad::show_parameter_hint(2, 0);
}

TEST_F(ParameterTable, CycleTextFillsTheDrillingParameters) {
  ASSERT_TRUE(plat::file_write_all(kParams, lines(full_table())));
  cad::parameter_table(0);
  // Each piece runs up to the next letter and keeps its trailing blank, which also reaches the
  // file; only the last piece, "P1", has none. The numbers follow without a reload by the caller.
  cad::parse_cycle_text("G81 Z-20 V5 R2 Q10 P1", 0);
  EXPECT_EQ(ed.params.p[13], "Z-20 ");
  EXPECT_EQ(ed.params.p[14], "V5 ");
  EXPECT_EQ(ed.params.p[12], "R2 ");
  EXPECT_EQ(ed.params.p[15], "Q10 ");
  EXPECT_EQ(ed.params.p[16], "P1");
  EXPECT_EQ(ed.num.end_z, -20);
  EXPECT_EQ(ed.num.z_step, 5);
  EXPECT_EQ(ed.num.start_z, 2);
  EXPECT_EQ(ed.num.safe_z, 10);
  auto want = full_table();
  want.resize(25);
  want[11] = "R2 ";
  want[12] = "Z-20 ";
  want[13] = "V5 ";
  want[14] = "Q10 ";
  want[15] = "P1";
  EXPECT_EQ(file(), lines(want));
  // The text after the pause ends at a blank or the next "G".
  cad::parse_cycle_text(" G83 Z-5 V1 R1 Q2 P0.5G0", 0);
  EXPECT_EQ(ed.params.p[16], "P0.5");
  cad::parse_cycle_text(" G83 Z-5 V1 R1 Q2 P0.5 T1", 0);
  EXPECT_EQ(ed.params.p[16], "P0.5");
}

// A comma would split the line when the file is read back and shift every
// later parameter by one: such a text is refused and nothing changes.
TEST_F(ParameterTable, CommaTypedIntoAParameterIsRefused) {
  ASSERT_TRUE(plat::file_write_all(kParams, lines(full_table())));
  cad::parameter_table(0);
  const std::string saved = file();
  // Keys are queued before the call that reads them. Typing is appended to the present text, so
  // this would make "Z-10,5".
  plat::testing::push_text(",5");
  plat::testing::push_key('\r');
  plat::testing::push_key(' ');  // the key the refusal waits for
  // True means the key belongs to a parameter, even when the new text is refused or the entry is
  // cancelled.
  EXPECT_TRUE(cad::parameter_letter_key("z"));
  EXPECT_EQ(ed.params.p[13], "Z-10");
  EXPECT_EQ(file(), saved);

  plat::testing::push_key('\x1b');
  cad::parse_cycle_text("G81 Z-2,0 V5 R2 Q10 P1", 0);
  EXPECT_EQ(ed.params.p[13], "Z-10");
  EXPECT_EQ(file(), saved);
  EXPECT_FALSE(cad::parameter_text_ok("Z1,5"));
  EXPECT_TRUE(cad::parameter_text_ok("Z1.5"));
}

TEST_F(ParameterTable, LetterKeyStoresSavesAllAndReloads) {
  ASSERT_TRUE(plat::file_write_all(kParams, lines(full_table())));
  cad::parameter_table(0);
  plat::testing::push_text("5");
  plat::testing::push_key('\r');
  EXPECT_TRUE(cad::parameter_letter_key("t"));  // save only
  EXPECT_EQ(ed.params.p[7], "T15");
  auto want = full_table();
  want[6] = "T15";
  // These four lines are saved without their leading blanks, because the load had already dropped
  // them.
  want[25] = "2";
  want[26] = "41";
  want[27] = "251";
  want[28] = "32";
  EXPECT_EQ(file(), lines(want));
  // P18 begins with X, yet this letter is not a parameter key.
  EXPECT_FALSE(cad::parameter_letter_key("x"));
  plat::testing::push_key('\x1b');
  EXPECT_TRUE(cad::parameter_letter_key("T"));  // cancelled
  EXPECT_EQ(ed.params.p[7], "T15");
}

}  // namespace
