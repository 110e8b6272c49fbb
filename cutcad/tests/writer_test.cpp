// The cutting block writer and the program head: block texts of the cutting
// dialect in absolute and incremental mode, the heads of a new program and
// an appended header, and the program stored as ".sor".
#include <gtest/gtest.h>

#include <string>

#include "fresh_cutcad.h"

namespace {

using cad::ed;
using cutcad::test::kProgramFile;
using cutcad::test::read_dos;

// Checks the cutting block writer by setting the element and parameter tables by hand, emitting
// blocks into the program file and comparing its whole text. The helpers xy and z fill ed.el and
// go through emit, which opens and closes the file around every block, so blocks pile up in call
// order. Position, mode word and block number live in ed between calls, so each expected line
// depends on the ones before it. The later tests build the head with reset_program_and_redraw
// instead, and mix it with emitted blocks.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    cutcad::test::fresh_cutcad();
    const char* head[] = {"G90", "G17", "G54", "M3", "S1000", "F100"};
    // The table is indexed by parameter number, so head[0] goes to P1 and head[5] to P6.
    for (int k = 0; k < 6; ++k) ed.params.p[k + 1] = head[k];
    ed.params.p[12] = "R2";
    ed.params.p[13] = "Z-10";
    ed.params.p[14] = "V2";
    ed.params.p[15] = "Q20";
    ed.params.p[16] = "P0";
    ed.params.p[21] = "G0";
    ed.params.p[25] = "%123";
    code("G90");
  }
  static void code(const char* p1) {
    ed.params.p[1] = p1;
    // The table is not reloaded here, so the number derived from P1 has to be set along with its
    // text.
    ed.num.abs_code = cad::parameter_number(p1);
  }
  // Returns the text as emit_block leaves it in `data`: mode word and coordinates added, but
  // neither block number nor line end.
  static std::string emit(std::string data, std::string kind) {
    EXPECT_EQ(plat::file_open(kProgramFile, plat::OpenMode::Append, 2), 0);
    cad::emit_block(data, kind);
    plat::file_close(2);
    return data;
  }
  static void xy(float x, float y, const char* g = "G01") {
    ed.el.x = x;
    ed.el.y = y;
    emit(g, "xy");
  }
  static void z(float value) {
    ed.el.z = value;
    emit("G0", "z");
  }
};

TEST_F(Writer, IncrementalPointIsRoundedInPlaceAndCarriesTheModeWord) {
  code("G91");
  ed.el.x = 10.0004f;
  ed.el.y = 5;
  EXPECT_EQ(emit("G01", "xy"), "G01G91X10Y5");
  EXPECT_EQ(ed.el.x, 10.0f);
  EXPECT_EQ(ed.writer.last_x, 10.0f);
  EXPECT_EQ(read_dos(kProgramFile), "N0G01G91X10Y5\r\n");
  EXPECT_EQ(ed.block.n, 2);
}

TEST_F(Writer, IncrementsAreTakenBetweenRoundedPoints) {
  code("G91");
  xy(1.0004f, 0.0006f);   // held as (1, .001)
  xy(2.0006f, 0.0014f);   // (2.001, .001)
  EXPECT_EQ(read_dos(kProgramFile), "N0G01G91X1Y.001\r\nN2G01X1.001Y0\r\n");
}

// Heights stay absolute under G91, and the Z blocks leave the last XY point alone: 15 is still
// measured from 10, giving X5.
TEST_F(Writer, AZBlockWritesG90AndTheNextXYBlockG91Again) {
  code("G91");
  xy(10, 5);
  z(2);
  z(-10);                 // a second Z block in a row: no G90
  xy(15, 5);
  z(20);
  EXPECT_EQ(read_dos(kProgramFile),
            "N0G01G91X10Y5\r\n"
            "N2G0G90Z2\r\n"
            "N4G0Z-10\r\n"
            "N6G01G91X5Y0\r\n"
            "N8G0G90Z20\r\n");
  EXPECT_EQ(ed.writer.last_z, 20.0f);
}

TEST_F(Writer, AbsoluteBlocksHoldNoG91AndZBlocksNoRepeatedG90) {
  xy(10, 5);
  z(2);
  xy(-3.5f, 0);
  z(-10);
  EXPECT_EQ(read_dos(kProgramFile),
            "N0G01G90X10Y5\r\n"
            "N2G0Z2\r\n"
            "N4G01X-3.5Y0\r\n"
            "N6G0Z-10\r\n");
}

TEST_F(Writer, IncrementalArcMeasuresTheCentreFromItsStart) {
  code("G91");
  xy(10, 0);
  ed.el.x = 0;
  ed.el.y = 10;
  ed.el.i = 0;
  ed.el.j = 0;
  emit("G03", "xyik");
  EXPECT_EQ(read_dos(kProgramFile), "N0G01G91X10Y0\r\nN2G03X-10Y10I-10J0\r\n");
}

TEST_F(Writer, AbsoluteArcRoundsItsCentreInPlace) {
  ed.el.x = 5;
  ed.el.y = 5;
  ed.el.i = 2.50049f;
  ed.el.j = -0.0004f;
  emit("G02", "xyik");
  EXPECT_EQ(read_dos(kProgramFile), "N0G02G90X5Y5I2.5J0\r\n");
  EXPECT_EQ(ed.el.i, 2.5f);
}

TEST_F(Writer, TheDrillingBlockKeepsItsSingleBlank) {
  xy(5, 5, " ");
  EXPECT_EQ(read_dos(kProgramFile), "N0 G90X5Y5\r\n");
}

// Empty data uses up no block number, so numbering has no gap.
TEST_F(Writer, AnEmptyBlockIsOnlyBlankedOnTheEchoRow) {
  EXPECT_EQ(emit("", "none"), "");
  EXPECT_EQ(read_dos(kProgramFile), "");
  EXPECT_EQ(ed.block.n, 0);
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 50), std::string(50, ' '));
}

TEST_F(Writer, TheEchoShowsTheBlockOnRowThirty) {
  xy(1, 2);
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 52), "  N0G01G90X1Y2" + std::string(38, ' '));
}

TEST_F(Writer, ANewProgramHasTwoHeadLinesWithoutACannedCycle) {
  cad::reset_program_and_redraw(1);
  EXPECT_EQ(read_dos(kProgramFile), "%123\r\nN2G90G17G54M3S1000F100\r\n");
  EXPECT_EQ(ed.block.n, 4);
}

TEST_F(Writer, ACannedCycleAddsItsBlockToTheHead) {
  // G81 and G89 are the ends of the accepted range; G80 and G90 below lie just outside it.
  for (const char* p21 : {"G81", "G89"}) {
    ed.params.p[21] = p21;
    cad::reset_program_and_redraw(1);
    EXPECT_EQ(read_dos(kProgramFile), "%123\r\nN2G90G17G54M3S1000F100\r\nN4" +
                                          std::string(p21) + "Z-10R2V2Q20P0\r\n");
    EXPECT_EQ(ed.block.n, 6);
  }
  for (const char* p21 : {"G80", "G90", "G0", ""}) {
    ed.params.p[21] = p21;
    cad::reset_program_and_redraw(1);
    EXPECT_EQ(read_dos(kProgramFile), "%123\r\nN2G90G17G54M3S1000F100\r\n") << p21;
  }
}

// Mode 3 keeps the file and repeats the head without its "%" line; mode 1 starts the file over.
TEST_F(Writer, AnAppendedHeaderTakesTheNextNumbers) {
  ed.params.p[21] = "G83";
  cad::reset_program_and_redraw(1);
  xy(1, 1);
  cad::reset_program_and_redraw(3);
  EXPECT_EQ(read_dos(kProgramFile),
            "%123\r\nN2G90G17G54M3S1000F100\r\nN4G83Z-10R2V2Q20P0\r\n"
            "N6G01G90X1Y1\r\nN8G90G17G54M3S1000F100\r\nN10G83Z-10R2V2Q20P0\r\n");
}

// Measured from the old point (10, 5), the block would read X-7Y-1.
TEST_F(Writer, ANewProgramMeasuresItsFirstIncrementFromItsOwnZero) {
  code("G91");
  xy(10, 5);
  cad::reset_program_and_redraw(1);
  xy(3, 4);
  EXPECT_EQ(read_dos(kProgramFile), "%123\r\nN2G91G17G54M3S1000F100\r\nN4G01G91X3Y4\r\n");
}

TEST_F(Writer, SavingStoresTheProgramAsSorWithItsEndBlock) {
  cad::reset_program_and_redraw(1);
  // The name is queued first because save_program_as takes it from the keyboard while it runs.
  plat::testing::push_text("part1");
  plat::testing::push_key('\r');
  cad::save_program_as();
  const std::string expected = "%123\r\nN2G90G17G54M3S1000F100\r\nN4M05M02\r\n";
  EXPECT_EQ(read_dos("c:\\sklad\\part1.sor"), expected);
  EXPECT_EQ(read_dos(kProgramFile), expected);
}

}  // namespace
