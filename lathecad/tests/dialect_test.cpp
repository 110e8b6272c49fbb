// The turning dialect: values cut down to thousandths in single precision,
// blocks with diameters and absolute values whatever P1 says, the program
// head, the step mode, and the program store with its ".sot" copy.
#include <gtest/gtest.h>

#include <string>

#include "cad/editor.h"
#include "lathe_program.h"
#include "lathecad/gen.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace lathe::test {
namespace {

namespace pt = plat::testing;
using cad::ed;

class Dialect : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_lathe_editor();
    pt::set_idle_limit(2000);
  }
  void TearDown() override { pt::set_idle_limit(100000); }
};

TEST(FloorToThousandth, CutsDownInSinglePrecision) {
  struct Case {
    float value;
    const char* text;  // the word text of the cut value
  } cases[] = {
      {2.675f, "2.674"},      // held just below 2.675
      {-12.3456f, "-12.346"}, // towards minus infinity
      {0.35f, ".35"},         // double precision would give .349
      {-0.5f, "-.5"},
      {7.0f, "7"},
      {20.0004f, "20"},
      {0.0004f, "0"},
      {-0.0004f, "-.001"},    // not -9.999871E-04
      {-9.4465f, "-9.447"},   // not -9.447001
      {-0.0985f, "-.099"},
      {-0.0f, "0"},
      {1e-9f, "0"},
      {-1e-9f, "0"},          // the fraction rounds up to a whole one
      {12345.678f, "12345.68"},  // 12345.677, shown in 7 digits
  };
  for (const Case& c : cases)
    EXPECT_EQ(cad::short_text(cad::floor_to_thousandth(c.value)), c.text) << c.value;
}

TEST_F(Dialect, BlocksCarryDiametersCutValuesAndNeverAMotionMode) {
  ed.params.p[1] = "G91";  // reaches the head only
  ed.num.abs_code = 91;
  ed.el.x = -12.3456f;
  ed.el.y = 20.0004f;
  emit("G1", "xy");
  // The current point carries the cut value afterwards.
  EXPECT_EQ(ed.el.x, cad::floor_to_thousandth(-12.3456f));
  EXPECT_EQ(ed.el.y, 20.0f);
  ed.el.x = -30;
  ed.el.y = 30;
  ed.el.i = -30;
  ed.el.j = 20.00049f;
  emit("G2", "xyik");
  EXPECT_EQ(ed.el.j, 20.0f);
  emit("G0", "");
  ed.el.x = 2.675f;
  ed.el.y = -0.5f;
  emit("", "xy");
  emit("G33", "z");  // no Z-only words in this dialect
  EXPECT_EQ(program(),
            "N0G1Z-12.346X40\r\n"
            "N2G2Z-30X60K-30I40\r\n"
            "N4G0\r\n"
            "N6Z2.674X-1\r\n"
            "N8G33\r\n");
  EXPECT_EQ(ed.block.n, 10);
}

TEST_F(Dialect, BlockIsEchoedOnRow30AndAnEmptyOneOnlyClearsTheRow) {
  ed.el.x = 1;
  ed.el.y = 2;
  emit("G1", "xy");
  EXPECT_EQ(pt::row_text(30).substr(0, 14), "  N0G1Z1X4    ");
  emit("", "");
  EXPECT_EQ(pt::row_text(30).substr(0, 50), std::string(50, ' '));
  EXPECT_EQ(program(), "N0G1Z1X4\r\n");
  EXPECT_EQ(ed.block.n, 2);
}

TEST_F(Dialect, StepModeIsLeftOnlyByEnterOrSpace) {
  pt::push_key('\r');  // seen after the first block: step mode on
  emit("G1", "");
  EXPECT_EQ(ed.writer.step_flag, 1);
  pt::push_key('\x1b');  // ignored, as any other key
  pt::push_key('a');
  pt::push_key('\r');    // goes on, still in step mode
  emit("G1", "");
  EXPECT_EQ(ed.writer.step_flag, 1);
  EXPECT_FALSE(plat::key_waiting());
  pt::push_key('\x1b');
  pt::push_key(' ');     // goes on, continuous again
  emit("G1", "");
  EXPECT_EQ(ed.writer.step_flag, 0);
  EXPECT_FALSE(plat::key_waiting());
  EXPECT_EQ(program(), "N0G1\r\nN2G1\r\nN4G1\r\n");
}

TEST_F(Dialect, NewProgramHeadThenBlocksFromN6AndAHeaderAgain) {
  ASSERT_TRUE(plat::file_write_all(kProgram, "old\r\n"));
  cad::reset_program_and_redraw(1);
  EXPECT_EQ(program(), "%\r\nN4G90G94M40M3S500F100\r\n");
  EXPECT_EQ(ed.block.n, 6);
  ed.el.x = -20;
  ed.el.y = 20;
  emit("G1", "xy");
  ed.params.p[2] = "G95";
  cad::reset_program_and_redraw(3);
  EXPECT_EQ(program(),
            "%\r\nN4G90G94M40M3S500F100\r\n"
            "N6G1Z-20X40\r\n"
            "N8G90G95M40M3S500F100\r\n");
  EXPECT_EQ(ed.block.n, 10);
}

TEST_F(Dialect, OriginPixelGoesIntoTheAxisRecordsOnlyInMode2) {
  ed.view.origin_x = 500;
  ed.view.origin_y = 140;
  cad::reset_program_and_redraw(4);
  EXPECT_EQ(ed.drawing.v[5], 0.0f);
  cad::reset_program_and_redraw(2);
  EXPECT_EQ(ed.drawing.v[5], 500.0f);
  EXPECT_EQ(ed.drawing.v[10], 140.0f);
  EXPECT_FALSE(plat::file_exists(kProgram));
}

// ------------------------------------------------------------- store ------

TEST_F(Dialect, SaveAppendsTheEndBlockAndCopiesIntoTheStoreAsSot) {
  const std::string text = "%\r\nN4G90G94M40M3S500F100\r\nN6G1Z-20X40\r\n";
  ASSERT_TRUE(plat::file_write_all(kProgram, text));
  ed.block.n = 8;
  pt::push_text("abcdefgh");  // eight characters are taken
  pt::push_key('\r');
  lathe::save_program_as();
  const std::string want = text + "N8M5M2\r\n";
  EXPECT_EQ(program(), want);
  std::string copy;
  ASSERT_TRUE(plat::file_read_all("c:\\sklad\\abcdefgh.sot", copy));
  EXPECT_EQ(copy, want);
  EXPECT_EQ(ed.block.n, 10);
}

TEST_F(Dialect, TheNameBoxHasItsTitleAtColumn13) {
  plat::testing::set_idle_limit(2000);
  try {
    lathe::save_program_as();
  } catch (const pt::InputExhausted&) {
  }
  EXPECT_EQ(pt::row_text(11).substr(0, 14), std::string(12, ' ') + "  ");
  EXPECT_EQ(pt::row_text(11).find("Введите имя файла"), 14u);
}

TEST_F(Dialect, ShortCancelledOrPathNamesWriteNothing) {
  const std::string text = "%\r\nN4G90\r\n";
  ASSERT_TRUE(plat::file_write_all(kProgram, text));
  struct Case {
    const char* typed;
    char end;      // the key that ends the field
    bool message;  // refused with a message (a key answers it)
  } cases[] = {{"a", '\r', false}, {"", '\r', false}, {"abc", '\x1b', false},
               {"..\\x", '\r', true}};
  for (const Case& c : cases) {
    pt::push_text(c.typed);
    pt::push_key(c.end);
    if (c.message) pt::push_key(' ');
    lathe::save_program_as();
    EXPECT_FALSE(plat::key_waiting()) << c.typed;
    EXPECT_EQ(program(), text) << c.typed;
  }
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\abc.sot"));
  EXPECT_FALSE(plat::file_exists("c:\\sklad\\a.sot"));
}

// ------------------------------------------------------- manual path ------

TEST_F(Dialect, TheStepMovementLabelIsG0OrG1AndEscEndsIt) {
  struct Case {
    const char* keys;
    const char* label;
  } cases[] = {{"", "G1"}, {"0", "G0"}, {"01", "G1"}, {"0x2", "G0"}};
  for (const Case& c : cases) {
    SetUp();
    pt::push_text(c.keys);
    pt::push_key('\x1b');
    lathe::manual_path(0);
    EXPECT_EQ(pt::row_text(28).substr(1, 2), c.label) << c.keys;
    EXPECT_EQ(program(), "") << c.keys;
    EXPECT_FALSE(plat::file_is_open(2));
  }
}

}  // namespace
}  // namespace lathe::test
