// The drawing file and buffer, picking, the element editor and moving the
// origin.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "geometry_session.h"

namespace cad {
namespace {

using test::per_line;
using test::zones;

// Exercises the drawing from file to screen on a headless platform. Tests write a drawing file as
// text, load it into ed.drawing or let the picker search it, then compare the file bytes, the
// buffer, the current element in ed.el and single pixels. A record is five values, numbered from
// 1, and the first two records are the axes. Editor tests place the pointer and queue the keys
// before calling pick_and_edit_element, which consumes them while it runs.
const char* const kDrawing = "c:\\kalniro\\saprfrez\\saprbuf.dat";
const char* const kContour = "c:\\kalniro\\saprfrez\\kontbuf.dat";
const char* const kScratch = "c:\\kalniro\\saprfrez\\vrembuf.dat";

std::string read(const char* path) {
  std::string bytes;
  plat::file_read_all(path, bytes);
  return bytes;
}

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::init_headless("millcad");
    plat::testing::set_idle_limit(2000);
    plat::screen_mode();
    // ed and mouse are globals that outlast a test, so both are reset here. The paths and the view
    // size must follow the reset of ed, which would wipe them.
    ed = EditorState{};
    ed.files.drawing = kDrawing;
    ed.files.contour = kContour;
    ed.files.scratch = kScratch;
    ed.view.width = 640;  // one world unit per pixel
    ed.view.height = 480;
    mouse = MouseState{};
  }
  // ASSERT_TRUE returns from the enclosing function, so this has to be void; a failed write marks
  // the test as failed but does not stop its body.
  static void write(const char* path, const std::string& bytes) {
    ASSERT_TRUE(plat::file_write_all(path, bytes));
  }
  // Sets the world position alone, which is enough for pick_nearest_object; tests of the element
  // editor use pointer() so that the simulated mouse agrees with it.
  static void at(float x, float y) {
    mouse.world_x = x;
    mouse.world_y = y;
  }
  // The pointer over world (x, y), for the element editor.
  static void pointer(float x, float y) {
    at(x, y);
    plat::testing::mouse_move(view_screen_x(x), view_screen_y(y));
    plat::testing::mouse_buttons(0);
  }
  static const std::string kAxes;
};

// Records 1 and 2 of a drawing: the x axis, then the y axis. Their fifth values hold the origin's
// screen position, 320 and 240.
const std::string Drawing::kAxes = zones({" 1", " 0", " 0", " 0", " 320"}) +
                                   zones({" 1", " 1", " 0", " 0", " 240"});

// Mixes three layouts in one file: several records on a line, one record per line and one value
// per line. The buffer is indexed from 1, so value k of record n is v[5 * (n - 1) + k]; the x of
// record 4 is v[18].
TEST_F(Drawing, LoadReadsEveryLineFormAlike) {
  write(kDrawing, zones({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0",
                         " 240", " 0", " 0", " 0", " 0", " 0"}) +
                      zones({" 0", " 0", " 12.5", "-3", " 0"}) +
                      per_line({" 2", " 0", " 1E+07", "-.5", " 1.2345E-04"}));
  load_drawing();
  ASSERT_EQ(ed.drawing.used, 25);
  EXPECT_EQ(ed.drawing.partial, 0);
  EXPECT_EQ(ed.drawing.v[5], 320.0f);
  EXPECT_EQ(ed.drawing.v[10], 240.0f);
  EXPECT_EQ(ed.drawing.v[18], 12.5f);
  EXPECT_EQ(ed.drawing.v[19], -3.0f);
  EXPECT_EQ(ed.drawing.v[23], 1e7f);
  EXPECT_EQ(ed.drawing.v[24], -0.5f);
  EXPECT_FLOAT_EQ(ed.drawing.v[25], 0.00012345f);
}

TEST_F(Drawing, MissingFileStartsTheNewDrawing) {
  ed.view.origin_x = 320;
  ed.view.origin_y = 240;
  load_drawing();
  const std::string line = read(kDrawing);
  EXPECT_EQ(line, zones({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0",
                         " 240", " 0", " 0", " 0", " 0", " 0"}));
  // Fifteen values on one line: 14 full zones of 14 columns make 196, the last item \" 0 \" adds
  // 3, and the line end adds 2.
  EXPECT_EQ(line.size(), 199u + 2u);
  EXPECT_EQ(ed.drawing.used, 15);
  EXPECT_EQ(ed.drawing.v[10], 240.0f);
}

TEST_F(Drawing, AppendWritesOneRecordPerLineAndRefusesPastTheCapacity) {
  write(kDrawing, kAxes);
  load_drawing();
  const float point[] = {0, 0, 12.5f, -3, 0};
  ASSERT_TRUE(append_drawing_records(point, 5));
  EXPECT_EQ(read(kDrawing), kAxes + zones({" 0", " 0", " 12.5", "-3", " 0"}));
  EXPECT_EQ(ed.drawing.used, 15);
  EXPECT_EQ(ed.drawing.v[13], 12.5f);

  // Fill the buffer to 5995 values: one more record fits, two do not.
  ed.drawing.used = 5995;
  const std::string before = read(kDrawing);
  const float two[] = {0, 0, 1, 1, 0, 0, 0, 2, 2, 0};
  // The refusal waits for a key, so one has to be in the queue before the call.
  plat::testing::push_key(' ');  // the key that ends the message
  // An append is all or nothing: 5995 + 10 exceeds 6000, so not even the first of the two records
  // may reach the file or the buffer.
  EXPECT_FALSE(append_drawing_records(two, 10));
  EXPECT_NE(plat::testing::row_text(29).find("6000"), std::string::npos);
  EXPECT_EQ(read(kDrawing), before);
  EXPECT_EQ(ed.drawing.used, 5995);
  // The same array with a count of 5 offers its first record alone, which fills the buffer to
  // exactly 6000.
  EXPECT_TRUE(append_drawing_records(two, 5));
  EXPECT_EQ(ed.drawing.used, 6000);
  plat::testing::push_key(' ');
  EXPECT_FALSE(append_drawing_records(two, 5));
  EXPECT_EQ(ed.drawing.used, 6000);
}

// The axes and 1199 points make 10 + 5995 = 6005 values, five more than the buffer holds. Writing
// the buffer back would lose the last record, so partial is set and both the append and the origin
// move must leave the file alone.
TEST_F(Drawing, LongerFileIsReadUpToTheCapacityAndNeverWrittenBack) {
  std::string text = kAxes;
  for (int i = 0; i < 1199; ++i) text += zones({" 0", " 0", " 1", " 1", " 0"});
  write(kDrawing, text);  // 6005 values
  load_drawing();
  EXPECT_EQ(ed.drawing.used, 6000);
  EXPECT_EQ(ed.drawing.partial, 1);
  const float point[] = {0, 0, 5, 5, 0};
  plat::testing::push_key(' ');
  EXPECT_FALSE(append_drawing_records(point, 5));
  plat::testing::push_key(' ');
  // A non-zero target, so that a move carried out by mistake would show in origin_x.
  ed.el.x = 1;
  ed.el.y = 1;
  move_origin(1);
  EXPECT_EQ(read(kDrawing), text);
  EXPECT_EQ(ed.view.origin_x, 320);
}

// ------------------------------------------------------------ picking ----

struct PickCase {
  const char* what;
  // Five values per record: kind, sub, x, y, r. Since the axes take numbers 1 and 2, the first
  // record given here is number 3.
  std::vector<float> records;  // after the two axes
  float mx, my;
  // What to search for; adding 10 makes the search skip one record, so 11 is a line search with a
  // skip.
  i16 kind;
  i16 expected;  // record number, 0 for none
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.what; }

// Drawing already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Pick : public Drawing, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Pick, FindsTheNearestRecordWithinTheThreshold) {
  const PickCase& c = GetParam();
  std::string text = zones({" 1", " 0", " 0", " 0", " 320"}) +
                     zones({" 1", " 1", " -5000", " -5000", " 240"});
  // Turns the flat list into one zoned line per record. The list length must be a multiple of 5,
  // or the inner loop reads past its end.
  for (std::size_t i = 0; i < c.records.size(); i += 5) {
    PrintLine line;
    for (std::size_t k = 0; k < 5; ++k) {
      line.num(c.records[i + k]);
      if (k < 4) line.comma();
    }
    text += line.end();
  }
  write(kDrawing, text);
  at(c.mx, c.my);
  i16 kind = c.kind;
  // Plays the previous search's result for the kind + 10 cases. With two records this is 2 + 10 /
  // 5 = 4, so number 4 is passed over and the farther record 3 is found.
  ed.el.record = static_cast<i16>(2 + c.records.size() / 5);  // the last record
  // kind goes in as the search and comes back as the record number; on a miss it keeps its value
  // and not_found is 1. The drawing was never loaded by this test, the file alone is enough.
  pick_nearest_object(kind);
  if (c.expected == 0) {
    EXPECT_EQ(ed.not_found, 1) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
  } else {
    EXPECT_EQ(ed.not_found, 0) << c.what;
    EXPECT_EQ(kind, c.expected) << c.what;
    EXPECT_EQ(ed.el.record, c.expected) << c.what;
    // Maps a record number back to its place in the list: record 4 starts at (4 - 3) * 5 = 5.
    const std::size_t first = static_cast<std::size_t>(c.expected - 3) * 5;
    EXPECT_EQ(ed.el.kind, static_cast<i16>(c.records[first])) << c.what;
    EXPECT_EQ(ed.el.x, c.records[first + 2]) << c.what;
    EXPECT_EQ(ed.el.r, c.records[first + 4]) << c.what;
  }
}

// The axes lie on y = 0 and (moved out of the way) x = -5000.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pick,
    ::testing::Values(
        PickCase{"points at 4 and 3: the nearer", {0, 0, 104, 100, 0, 0, 0, 100, 103, 0}, 100, 100, 0, 4},
        PickCase{"a point exactly 5 away is not picked", {0, 0, 103, 104, 0}, 100, 100, 0, 0},
        PickCase{"a point just inside 5", {0, 0, 104.99f, 100, 0}, 100, 100, 0, 3},
        PickCase{"kind 3 searches points too", {0, 0, 101, 100, 0}, 100, 100, 3, 3},
        PickCase{"a line at 7 for the line search", {0, 0, 106, 100, 0, 1, 0, 107, 107, 0}, 100, 100, 1, 4},
        PickCase{"the point at 6 is not a point hit", {0, 0, 106, 100, 0, 1, 0, 107, 107, 0}, 100, 100, 0, 0},
        PickCase{"horizontal line at 9.9", {1, 0, 109.9f, 109.9f, 0}, 100, 100, 1, 3},
        PickCase{"horizontal line at exactly 10", {1, 0, 110, 110, 0}, 100, 100, 1, 0},
        PickCase{"vertical line", {1, 1, 108, 108, 0}, 100, 100, 1, 3},
        // y = x - 0 through (0, 0) with slope 1: at the mouse (100, 93) the
        // line is at x 93 and y 100: distance sqrt(49 + 49) = 9.9.
        PickCase{"sloped line by its two offsets", {1, 2, 0, 0, 1}, 100, 93, 1, 3},
        PickCase{"sloped line just too far", {1, 3, 0, 0, 1}, 100, 92.9f, 1, 0},
        PickCase{"line of slope 0 through a point", {1, 3, 0, 100, 0}, 100, 95, 1, 3},
        PickCase{"circle rim at 9", {2, 0, 100, 100, 20}, 100, 111, 2, 3},
        PickCase{"circle rim at 10", {2, 0, 100, 100, 20}, 100, 110, 2, 0},
        PickCase{"circle record of kind 3", {3, 0, 100, 100, 20}, 100, 121, 2, 3},
        PickCase{"arc by its centre record", {6, 0, 0, 1.5f, 0, 7, 0, 100, 100, 20}, 100, 119, 2, 4},
        PickCase{"arc search ignores circles", {2, 0, 100, 100, 20}, 100, 119, 6, 0},
        PickCase{"arc search", {6, 0, 0, 1.5f, 0, 7, 0, 100, 100, 20}, 100, 119, 6, 4},
        PickCase{"segment by its midpoint", {5, 90, 100, 110, 100}, 100, 104, 5, 3},
        PickCase{"nearly vertical segment by x1", {5, 95, 90, 95.0005f, 110}, 100, 100, 5, 3},
        PickCase{"segment midpoint too far", {5, 0, 100, 200, 100}, 0, 100, 5, 0},
        PickCase{"nearest of equals is the earlier", {0, 0, 101, 100, 0, 0, 0, 99, 100, 0}, 100, 100, 0, 3},
        // Kind + 10 leaves out the last record (the previous search's
        // result) and nothing else.
        PickCase{"skipping the last record finds the other", {1, 0, 104, 104, 0, 1, 0, 101, 101, 0}, 100, 100, 11, 3},
        PickCase{"skipping the only candidate", {1, 0, 101, 101, 0}, 100, 100, 11, 0}));

// An arc takes two records: kind 6 with the start and end angles in its x and y places, then kind
// 7 with centre and radius. The hit is on the second, so the angles must be fetched from the one
// before it. The pointer is 21 from the centre, 1 off the rim.
TEST_F(Drawing, ArcPickKeepsItsAngles) {
  write(kDrawing, kAxes + zones({" 6", " 0", " .5", " 2", " 0"}) +
                      zones({" 7", " 0", " 100", " 100", " 20"}));
  at(100, 121);
  i16 kind = 2;
  pick_nearest_object(kind);
  ASSERT_EQ(ed.not_found, 0);
  EXPECT_EQ(ed.el.kind, 7);
  EXPECT_EQ(ed.el.start_angle, 0.5f);
  EXPECT_EQ(ed.el.end_angle, 2.0f);
}

TEST_F(Drawing, MissingFileFindsNothing) {
  at(0, 0);
  i16 kind = 1;
  pick_nearest_object(kind);
  EXPECT_EQ(ed.not_found, 1);
}

// ---------------------------------------------------------- description --

TEST_F(Drawing, DescriptionOnRowThirty) {
  struct Case {
    i16 kind;
    float sub, x, y, r;
    const char* text;
  };
  // For kind 1, sub selects the wording and which values appear. A segment has no spare field:
  // sub, x, y and r hold x1, y1, x2 and y2, so 1, 2, 3, 4 reads as X1 Y2 X3 Y4.
  const Case cases[] = {
      {0, 0, 12.5f, -3, 0, "Toc X12.5 Y-3"},
      {1, 0, 7, 7, 0, "Lgor Y7"},
      {1, 1, -4.25f, -4.25f, 0, "Lver X-4.25"},
      {1, 2, 10, 20, 0.5f, "L2Toc X10 Y20 TG.5"},
      {1, 3, 0, 0, -1, "LNakl X0 Y0 TG-1"},
      {5, 1, 2, 3, 4, "Otrez X1 Y2 X3 Y4"},
      {2, 3, 50, -50, 25, "Okru X50 Y-50 R25"},
      {7, 0, 1, 2, 3, "Duga X1 Y2 R3"},
      {15, 0, 1, 2, 15, "??? X1 Y2 15"},
  };
  for (const Case& c : cases) {
    ed.el.kind = c.kind;
    ed.el.sub = c.sub;
    ed.el.x = c.x;
    ed.el.y = c.y;
    ed.el.r = c.r;
    describe_object(c.kind, c.sub);
    std::string expected = std::string("  ") + c.text;
    // Padding to the full 80 columns also proves that nothing remains of a longer description from
    // the case before.
    expected += std::string(80 - expected.size(), ' ');
    EXPECT_EQ(plat::testing::row_text(30), expected);
  }
}

// ------------------------------------------------------ element editor ---

class Editor : public Drawing {
 protected:
  // The redraw puts the elements on the screen in their normal colours, which the pixel checks
  // after an edit rely on.
  void load(const std::string& records) {
    write(kDrawing, kAxes + records);
    load_drawing();
    redraw_drawing(2);
  }
};

TEST_F(Editor, DeletingAPointRewritesTheFileOneValuePerLine) {
  load(zones({" 0", " 0", " 50", " 50", " 0"}) + zones({" 0", " 0", " 100", " 50", " 0"}));
  pointer(50, 50);
  plat::testing::push_ext_key(83);  // Del
  pick_and_edit_element(0);
  EXPECT_EQ(read(kDrawing), per_line({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0",
                                      " 240", " 0", " 0", " 100", " 50", " 0"}));
  EXPECT_EQ(ed.drawing.used, 15);
  // World (50, 50) is pixel (370, 190); two pixels to the right lies on the ring drawn round a
  // point.
  EXPECT_EQ(plat::point(372, 190), 0);  // the ring is erased
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 16), "  Toc X50 Y50   ");
}

TEST_F(Editor, EscapeKeepsThePointAndRestoresItsColour) {
  load(zones({" 0", " 0", " 50", " 50", " 0"}));
  pointer(50, 50);
  plat::testing::push_key('\x1b');
  pick_and_edit_element(0);
  EXPECT_EQ(ed.drawing.used, 15);
  EXPECT_EQ(plat::point(372, 190), 11);
}

TEST_F(Editor, DeletingAFieldTakesItsPoints) {
  // A field of 4 points after a header, then another point.
  load(zones({" 0", " 3", " 50", " 50", " 4"}) + zones({" 0", " 0", " 50", " 50", " 4"}) +
       zones({" 0", " 0", " 100", " 50", " 4"}) + zones({" 0", " 0", " 50", " 100", " 4"}) +
       zones({" 0", " 0", " 100", " 100", " 4"}) + zones({" 0", " 0", " 150", " 150", " 0"}));
  // Two axes, the field's header, its four points and the separate point: 8 records. Deleting the
  // field removes 5 of them, 25 values.
  ASSERT_EQ(ed.drawing.used, 40);
  pointer(50, 50);
  plat::testing::push_ext_key(83);
  pick_and_edit_element(0);
  EXPECT_EQ(ed.drawing.used, 15);
  EXPECT_EQ(ed.drawing.v[13], 150.0f);
}

// Removing as many records as the header states would take the circle too, so the records after
// the header have to be checked as well as counted.
TEST_F(Editor, AFieldWithAMissingPointTakesOnlyItsOwn) {
  // One point of the field was deleted before: the header still counts 2.
  load(zones({" 0", " 3", " 50", " 50", " 2"}) + zones({" 0", " 0", " 50", " 50", " 2"}) +
       zones({" 2", " 0", " 150", " 150", " 30"}));
  pointer(50, 50);
  plat::testing::push_ext_key(83);
  pick_and_edit_element(0);
  ASSERT_EQ(ed.drawing.used, 15);
  EXPECT_EQ(ed.drawing.v[11], 2.0f);  // the circle is kept
}

TEST_F(Editor, DeletingAnArcTakesItsAngleRecord) {
  load(zones({" 6", " 0", " 0", " 3.14159", " 0"}) + zones({" 7", " 0", " 100", " 0", " 50"}) +
       zones({" 0", " 0", " -100", " -100", " 0"}));
  // Centre (100, 0) and radius 50 put the rim at (100, 50), within the half turn from angle 0 to
  // 3.14159.
  pointer(100, 50);  // the top of the arc
  plat::testing::push_ext_key(83);
  pick_and_edit_element(0);
  EXPECT_EQ(read(kDrawing), per_line({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0",
                                      " 240", " 0", " 0", "-100", "-100", " 0"}));
}

TEST_F(Editor, TheAxesCannotBeDeleted) {
  load(zones({" 0", " 0", " 150", " 150", " 0"}));
  pointer(-100, 0);  // on the x axis
  // The keys are used in order: Del asks for the deletion, the space then answers the refusal.
  plat::testing::push_ext_key(83);
  plat::testing::push_key(' ');  // ends the message
  pick_and_edit_element(0);
  EXPECT_EQ(ed.drawing.used, 15);
  // Still in the zoned layout, so the file was not rewritten; a deletion would have left one value
  // per line.
  EXPECT_EQ(read(kDrawing), kAxes + zones({" 0", " 0", " 150", " 150", " 0"}));
  EXPECT_EQ(plat::point(220, 240), 13);  // redrawn in the axis colour
}

TEST_F(Editor, ALineOffTheAxisIsRestoredInTheDrawingColour) {
  load(zones({" 1", " 0", " 30", " 30", " 0"}));
  pointer(100, 30);
  plat::testing::push_key('\x1b');
  pick_and_edit_element(0);
  EXPECT_EQ(plat::point(400, 210), 1);
}

// No key is queued, because with no element in reach the editor must return without waiting for
// one.
TEST_F(Editor, NothingUnderThePointerDoesNothing) {
  load(zones({" 0", " 0", " 150", " 150", " 0"}));
  pointer(100, 100);
  pick_and_edit_element(0);
  EXPECT_EQ(ed.drawing.used, 15);
}

TEST_F(Editor, SelectOnlyLeavesTheElementHighlighted) {
  load(zones({" 2", " 0", " 100", " 100", " 20"}));
  pointer(120, 100);
  // With argument 1 the call returns right after the pick, without a key, and leaves the element
  // in ed.el for the caller.
  pick_and_edit_element(1);
  EXPECT_EQ(ed.not_found, 0);
  EXPECT_EQ(ed.el.kind, 2);
  // The circle's rightmost pixel: 320 + 120 and 240 - 100.
  EXPECT_EQ(plat::point(440, 140), 4);
}

// Enter on the point (10, 20) makes it the new origin. Screen y grows downward, so the origin goes
// to (320 + 10, 240 - 20), while coordinates drop by 10 and 20: (-5, 7.5) becomes (-15, -12.5). A
// segment shifts all four values after its kind, whereas the angles in the kind 6 record and the
// radii must stay.
TEST_F(Editor, MovingTheOriginOntoAPointShiftsTheDrawingAndTheContours) {
  load(zones({" 0", " 0", " 10", " 20", " 0"}) + zones({" 0", " 0", "-5", " 7.5", " 0"}) +
       zones({" 1", " 0", " 30", " 30", " 0"}) + zones({" 5", " 1", " 2", " 3", " 4"}) +
       zones({" 6", " 0", " 1", " 2", " 0"}) + zones({" 7", " 0", " 40", " 50", " 5"}));
  write(kContour, zones({" 0", " 10", " 20", " 0"}) + zones({" 2", " 30", " 20", " 10"}));
  pointer(10, 20);
  plat::testing::push_key('\r');
  pick_and_edit_element(0);
  EXPECT_EQ(ed.view.origin_x, 330);
  EXPECT_EQ(ed.view.origin_y, 220);
  EXPECT_EQ(read(kDrawing),
            per_line({" 1", " 0", " 0", " 0", " 330", " 1", " 1", " 0", " 0", " 220",
                      " 0", " 0", " 0", " 0", " 0",
                      " 0", " 0", "-15", "-12.5", " 0",
                      " 1", " 0", " 20", " 10", " 0",
                      " 5", "-9", "-18", "-7", "-16",
                      " 6", " 0", " 1", " 2", " 0",
                      " 7", " 0", " 30", " 30", " 5"}));
  // The scratch file keeps the shifted contour records in zones, and the contour file then holds
  // the same values one per line. Contour records have four values, kind, x, y and r, so 2, 30,
  // 20, 10 becomes 2, 20, 0, 10.
  EXPECT_EQ(read(kScratch), zones({" 0", " 0", " 0", " 0"}) + zones({" 2", " 20", " 0", " 10"}));
  EXPECT_EQ(read(kContour), per_line({" 0", " 0", " 0", " 0", " 2", " 20", " 0", " 10"}));
  EXPECT_EQ(plat::testing::row_text(30).substr(0, 12), "  Toc X0 Y0 ");
}

}  // namespace
}  // namespace cad
