// The cutting, drilling and pressing generator against programs worked out
// by hand: the kerf path on side 42 around lines and an arc, a contour
// started in the middle of a line, a kerf of 0, drilling with and without
// the canned cycle, pressing over a grid, a circular repetition that turns
// arc centres too, and what is refused before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fresh_cutcad.h"

namespace {

using cad::ContourRecord;
using cad::ed;
using cutcad::test::kParameterFile;
using cutcad::test::kProgramFile;
using cutcad::test::read_dos;

class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    cutcad::test::fresh_cutcad();
    params_ = {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1", "D1",  "W0",  "L5",
               "D2",  "R2",  "Z-10", "V2", "Q20",   "P0",   "M40", "L640", "Hne", "M20",
               "G0",  "P0",  "S1",  "G71", "%1",    " 2",   " 42", " 251", " 32", "X0"};
    load();
    ed.offset.side = 42;
  }
  void set(int k, const char* text) {
    params_[static_cast<std::size_t>(k - 1)] = text;
    load();
  }
  void load() {
    std::string text;
    for (const std::string& p : params_) text += p + "\r\n";
    ASSERT_TRUE(plat::file_write_all(kParameterFile, text));
    cad::parameter_table(0);
  }
  static cad::ContourArray contour(const std::vector<ContourRecord>& recs) {
    cad::ContourArray c;
    for (std::size_t k = 0; k < recs.size(); ++k) c.set(static_cast<int>(k + 1), recs[k]);
    c.elements = static_cast<cad::i16>(recs.size() - 1);
    return c;
  }
  static std::string run(const std::vector<ContourRecord>& recs, const cad::Repetition& rep = {},
                         cad::i16 kind = 2) {
    EXPECT_TRUE(cutcad::write_toolpath(contour(recs), rep, kind));
    return read_dos(kProgramFile);
  }
  std::vector<std::string> params_;
};

const std::vector<ContourRecord> kLinesAndArc = {
    {0, 0, 0, 0}, {1, 10, 0, 0}, {3, 10, 10, 5}, {1, 0, 10, 0}, {1, 0, 0, 0}};

TEST_F(Generator, CutsLinesAndAnArcOutsideWithTheKerfAndTheApproach) {
  // Kerf 2 (offset 1 to the right of travel), small safe distance 1.  The
  // contour is closed and starts at its corner (0, 0): the lead-in and the
  // last point are that corner's kerf point (-1, -1), the approach lies on
  // the same corner 1 farther out (the start offset against the first line
  // alone, and the end against the last, left the kerf path open there).
  EXPECT_EQ(run(kLinesAndArc),
            "N0G00G40G90X-2Y-2\r\n"
            "N2G71\r\n"
            "N4G01G42D1X-1Y-1\r\n"
            "N6G01X10Y-1\r\n"
            "N8G03X10Y11I10J5\r\n"
            "N10G01X-1Y11\r\n"
            "N12G01X-1Y-1\r\n"
            "N14G40G74\r\n");
  // The tool is left at the last point written.
  EXPECT_EQ(ed.el.x, -1.0f);
  EXPECT_EQ(ed.el.y, -1.0f);
}

// Closed cuts started at a corner begin and end at the corner's kerf
// point, the approach on the same corner 1 farther out: a machining start
// put on the corner (0, 10) of the D, whose contour then begins with a
// piece of no length (which gives no block), and an L started at its
// concave corner (10, 10).
TEST_F(Generator, AClosedCutStartedAtACornerBeginsAndEndsAtTheCornersKerfPoint) {
  struct Case {
    const char* what;
    std::vector<ContourRecord> contour;
    std::string program;
  };
  const Case cases[] = {
      {"D from its corner (0, 10)",
       {{0, 0, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 0}, {1, 10, 0, 0}, {3, 10, 10, 5}, {1, 0, 10, 0}},
       "N0G00G40G90X-2Y12\r\nN2G71\r\nN4G01G42D1X-1Y11\r\nN6G01X-1Y-1\r\nN8G01X10Y-1\r\n"
       "N10G03X10Y11I10J5\r\nN12G01X-1Y11\r\nN14G40G74\r\n"},
      {"L from its concave corner",
       {{0, 10, 10, 0}, {1, 10, 20, 0}, {1, 0, 20, 0}, {1, 0, 0, 0}, {1, 20, 0, 0},
        {1, 20, 10, 0}, {1, 10, 10, 0}},
       "N0G00G40G90X12Y12\r\nN2G71\r\nN4G01G42D1X11Y11\r\nN6G01X11Y21\r\nN8G01X-1Y21\r\n"
       "N10G01X-1Y-1\r\nN12G01X21Y-1\r\nN14G01X21Y11\r\nN16G01X11Y11\r\nN18G40G74\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh editor and program for each case
    EXPECT_EQ(run(c.contour), c.program) << c.what;
  }
}

// A point given twice inside a contour (clicked twice, a polyline's
// repeated vertex) is cut as if it were given once: the piece of no length
// between them gives no block, and the kerf corner is that of the elements
// on either side (the offset against the piece of no length once turned the
// kerf path 0.5 into the part there).
TEST_F(Generator, APointGivenTwiceIsCutAsGivenOnce) {
  struct Case {
    const char* what;
    std::vector<ContourRecord> twice, once;
  };
  const Case cases[] = {
      {"a corner between lines",
       {{0, 0, 0, 0}, {1, 10, 0, 0}, {1, 10, 0, 0}, {1, 10, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 0}},
       {{0, 0, 0, 0}, {1, 10, 0, 0}, {1, 10, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 0}}},
      {"the end of an arc",
       {{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 10, 10, 5}, {1, 10, 10, 0}, {1, 0, 10, 0}, {1, 0, 0, 0}},
       kLinesAndArc},
      {"the end of an open contour",
       {{0, 0, 0, 0}, {1, 10, 0, 0}, {1, 10, 10, 0}, {1, 10, 10, 0}},
       {{0, 0, 0, 0}, {1, 10, 0, 0}, {1, 10, 10, 0}}},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string once = run(c.once);
    SetUp();
    EXPECT_EQ(run(c.twice), once) << c.what;
  }
}

TEST_F(Generator, AStartInTheMiddleOfALineClosesTheKerfPath) {
  EXPECT_EQ(run({{0, 5, 0, 0},
                 {1, 10, 0, 0},
                 {1, 10, 10, 0},
                 {1, 0, 10, 0},
                 {1, 0, 0, 0},
                 {1, 5, 0, 0}}),
            "N0G00G40G90X5Y-2\r\n"
            "N2G71\r\n"
            "N4G01G42D1X5Y-1\r\n"
            "N6G01X11Y-1\r\n"
            "N8G01X11Y11\r\n"
            "N10G01X-1Y11\r\n"
            "N12G01X-1Y-1\r\n"
            "N14G01X5Y-1\r\n"
            "N16G40G74\r\n");
}

TEST_F(Generator, WithoutKerfAndSafeDistanceApproachAndLeadInMeetTheStart) {
  set(11, "D0");
  set(23, "S0");
  ed.offset.side = 41;
  EXPECT_EQ(run(kLinesAndArc),
            "N0G00G40G90X0Y0\r\n"
            "N2G71\r\n"
            "N4G01G41D1X0Y0\r\n"
            "N6G01X10Y0\r\n"
            "N8G03X10Y10I10J5\r\n"
            "N10G01X0Y10\r\n"
            "N12G01X0Y0\r\n"
            "N14G40G74\r\n");
}

TEST_F(Generator, TheRepetitionHeadComesBeforeTheApproachOfKindThree) {
  set(11, "D0");
  set(23, "S0");
  set(19, "Hda");
  const std::string program = run({{0, 1, 1, 0}, {1, 2, 1, 0}}, {}, 3);
  EXPECT_EQ(program.rfind("N0H0\r\nN2G90\r\nN4G00G40G90X1Y1\r\nN6G71\r\n", 0), 0u) << program;
}

const std::vector<ContourRecord> kThreeHoles = {{0, 5, 5, 0}, {1, 15, 5, 0}, {1, 15, 15, 0}};

TEST_F(Generator, DrillingWithExplicitZMovesUnderG91) {
  set(1, "G91");
  set(22, "P1");
  EXPECT_EQ(run(kThreeHoles),
            "N0 G91X5Y5\r\nN2G0G90Z2\r\nN4G1Z-10\r\nN6G0Z20\r\n"
            "N8 G91X10Y0\r\nN10G0G90Z2\r\nN12G1Z-10\r\nN14G0Z20\r\n"
            "N16 G91X0Y10\r\nN18G0G90Z2\r\nN20G1Z-10\r\nN22G0Z20\r\n");
}

TEST_F(Generator, DrillingUnderTheCannedCycleWritesOnlyThePositions) {
  set(1, "G91");
  set(22, "P1");
  set(21, "G81");
  EXPECT_EQ(run(kThreeHoles), "N0 G91X5Y5\r\nN2 X10Y0\r\nN4 X0Y10\r\n");
}

TEST_F(Generator, PressingAHoleMarkOverAGrid) {
  set(22, "P2");
  cad::Repetition grid;
  grid.pattern = 3;
  grid.nx = 2;
  grid.ny = 2;
  grid.sx = 10;
  grid.sy = 10;
  EXPECT_EQ(run({{0, 5, 5, 0}}, grid),
            "N0G71G90X5Y5\r\nN2G71X15Y5\r\nN4G71X5Y15\r\nN6G71X15Y15\r\n");
}

TEST_F(Generator, ACircularRepetitionTurnsTheArcCentresToo) {
  set(11, "D0");
  set(23, "S0");
  cad::Repetition circle;
  circle.pattern = 2;
  circle.n = 2;
  EXPECT_EQ(run({{0, 10, 0, 0}, {3, 10, 10, 5}}, circle),
            "N0G00G40G90X10Y0\r\nN2G71\r\nN4G01G42D1X10Y0\r\nN6G03X10Y10I10J5\r\nN8G40G74\r\n"
            "N10G00G40X-10Y0\r\nN12G71\r\nN14G01G42D1X-10Y0\r\nN16G03X-10Y-10I-10J-5\r\n"
            "N18G40G74\r\n");
}

TEST_F(Generator, ProcessThreeAndUnknownProcessesWriteNothing) {
  for (const char* p22 : {"P3", "P9", "P-1"}) {
    set(22, p22);
    EXPECT_EQ(run(kThreeHoles), "") << p22;
  }
}

TEST_F(Generator, RefusedRunsWriteNothing) {
  // A cut of a start record alone, and copies that leave the range of a
  // single: refused with a message (a key answers it), no file written.
  plat::testing::push_key(' ');
  EXPECT_FALSE(cutcad::write_toolpath(contour({{0, 5, 5, 0}}), {}, 2));
  cad::Repetition far;
  far.pattern = 3;
  far.nx = 3;
  far.ny = 1;
  far.sx = 3.0e38f;
  plat::testing::push_key(' ');
  EXPECT_FALSE(cutcad::write_toolpath(contour(kLinesAndArc), far, 2));
  EXPECT_FALSE(plat::file_exists(kProgramFile));
  EXPECT_EQ(ed.offset.width, 2.0f);
}

}  // namespace
