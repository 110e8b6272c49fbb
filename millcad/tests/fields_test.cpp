// The in-place text field, the edit box and typed coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cad/editor.h"
#include "fresh_editor.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/testing.h"

namespace cad {
namespace {

namespace pt = plat::testing;

// Keys as the keyboard gives them: names for the editing keys, anything
// else typed as it is.
void keys(const std::vector<std::string>& list) {
  for (const std::string& k : list) {
    if (k == "Left") pt::push_ext_key(75);
    else if (k == "Right") pt::push_ext_key(77);
    else if (k == "Del") pt::push_ext_key(83);
    else if (k == "Up") pt::push_ext_key(72);
    else if (k == "Enter") pt::push_key('\r');
    else if (k == "Esc") pt::push_key('\x1b');
    else if (k == "Backspace") pt::push_key('\b');
    else pt::push_text(k);
  }
}

// Columns first .. first + n - 1 of a text row (ASCII rows only).
std::string cells(int row, int first, int n) {
  return plat::screen_row(row).substr(static_cast<std::size_t>(first - 1),
                                      static_cast<std::size_t>(n));
}

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    mouse = MouseState{};
    plat::set_color(ed.colors.text);
    hidden = pt::mouse_hide_count();
  }
  void TearDown() override { EXPECT_EQ(pt::mouse_hide_count(), hidden); }

  std::string edit(std::string text, std::int16_t width,
                   const std::vector<std::string>& typed,
                   std::int16_t column = 10, std::int16_t row = 5) {
    keys(typed);
    edit_field(column, row, width, text);
    return text;
  }

  int hidden = 0;
};

struct FieldCase {
  const char* start;
  std::int16_t width;
  std::vector<std::string> typed;
  const char* result;
  const char* shown;  // columns 10 .. 10 + width + 1 after Enter
};

TEST_F(Fields, EditingKeys) {
  const FieldCase cases[] = {
      // Right twice from pos 3 to pos 5: two blanks before the 1, which
      // Enter leaves out.
      {"G90", 6, {"Right", "Right", "1", "Enter"}, "G901", "G90  1  "},
      {"", 6, {"G01", "Enter"}, "G01", "G01     "},
      // Typing in the middle moves the rest of the field right.
      {"ABC", 4, {"Left", "Left", "x", "Enter"}, "AxBC", "AxBC  "},
      // Backspace removes the character before the cursor; at pos 0 the one
      // under it; Del the one under the cursor.
      {"ABCD", 6, {"Backspace", "Enter"}, "ABC", "ABC     "},
      {"ABCD", 6, {"Left", "Left", "Left", "Left", "Backspace", "Enter"}, "BCD", "BCD     "},
      {"ABCD", 6, {"Left", "Left", "Del", "Enter"}, "ABD", "ABD     "},
      // The cursor stays inside the field: Left at 0, Right at the width.
      {"AB", 3, {"Left", "Left", "Left", "z", "Right", "Right", "Right", "Right", "y", "Enter"},
       "zABy", "zABy "},
      // Keys that are not editing keys change nothing; letters outside the
      // code range 30-126 (a Cyrillic one here) cannot be typed.
      {"AB", 4, {"Up", "\xa0", "\t", "Enter"}, "AB", "AB    "},
      // A text padded with blanks: the cursor goes after the text proper.
      {"N12   ", 5, {"G1", "Enter"}, "N12G1", "N12G1  "},
  };
  for (const auto& c : cases) {
    plat::print_at(5, 1, std::string(80, ' '));
    EXPECT_EQ(edit(c.start, c.width, c.typed), c.result) << c.start;
    EXPECT_EQ(cells(5, 10, c.width + 2), c.shown) << c.start;
  }
}

TEST_F(Fields, AFullFieldTakesNoMoreCharacters) {
  // "ABCD" fills the 4 cells of width 3 and "Z" stands just beyond it.
  plat::print_at(5, 14, "Z");
  EXPECT_EQ(edit("ABCD", 3, {"Left", "Left", "x", "y", "Enter"}), "ABCD");
  EXPECT_EQ(cells(5, 10, 5), "ABCDZ");
  plat::print_at(5, 10, "    ");
  // Filling the last cell is allowed; the next character is not taken.
  EXPECT_EQ(edit("AB", 3, {"Left", "x", "y", "z", "Enter"}), "AxyB");
  EXPECT_EQ(cells(5, 10, 5), "AxyBZ");
  // Deleting makes room again.
  plat::print_at(5, 10, "    ");
  EXPECT_EQ(edit("ABCD", 3, {"Del", "Left", "x", "Enter"}), "ABxC");
}

TEST_F(Fields, ALongTextStaysOnItsRow) {
  const std::string row6 = plat::screen_row(6);
  EXPECT_EQ(edit(std::string(30, 'q'), 6, {"Enter"}, 70, 5), std::string(7, 'q'));
  EXPECT_EQ(cells(5, 70, 11), std::string(11, 'q'));
  EXPECT_EQ(plat::screen_row(6), row6);
}

TEST_F(Fields, EscCancelsAndLeavesWhatWasTyped) {
  EXPECT_EQ(edit("G90", 6, {"1", "Esc"}), kEscText);
  EXPECT_EQ(cells(5, 10, 4), "G901");
}

TEST_F(Fields, WidthZeroReadsSixCells) {
  plat::print_at(5, 11, "abcde");
  EXPECT_EQ(edit("", 0, {"Enter"}), "abcde");
}

TEST_F(Fields, TheCursorBarFollowsTheCursorAndGoesAtTheEnd) {
  pt::set_idle_limit(2000);
  keys({"Right", "Right"});
  std::string text = "G90";
  std::int16_t col = 10, row = 5, width = 6;
  EXPECT_THROW(edit_field(col, row, width, text), pt::InputExhausted);
  pt::set_idle_limit(100000);
  const auto px = [](int x, int y) { return plat::point(x, y); };
  const int x5 = (10 + 5 - 1) * 8, x3 = (10 + 3 - 1) * 8;
  for (int dx = 0; dx < 8; ++dx) {
    EXPECT_EQ(px(x5 + dx, 79), 4);  // under cell (5, 15)
    EXPECT_EQ(px(x5 + dx, 80), 4);
    EXPECT_EQ(px(x3 + dx, 79), 0);  // moved away from (5, 13)
  }
  EXPECT_EQ(px(x5 + 8, 79), 0);
  plat::print_at(5, 1, std::string(80, ' '));
  EXPECT_EQ(edit("G90", 6, {"Enter"}), "G90");
  for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(px(x3 + dx, 79), 0);
}

TEST_F(Fields, EditBoxWidth) {
  // A text of 26 characters gets a field of width 33 (34 cells, columns 8 to
  // 41) in a box 26 * 8 + 72 pixels wide.  (Non-blank characters, so that
  // the cursor starts at the text's end and a few keys reach the field end.)
  std::string text = "N12" + std::string(23, 'x');
  keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "y"});
  pt::set_idle_limit(2000);
  EXPECT_THROW(edit_box(text), pt::InputExhausted);  // broken off mid-edit
  pt::set_idle_limit(100000);
  EXPECT_EQ(cells(27, 8, 36), "N12" + std::string(23, 'x') + "       y  ");
  EXPECT_EQ(plat::point(56 + 280, 424), 2);  // right edge of the box
  EXPECT_EQ(plat::point(56, 433), 7);        // left edge, below the text row
  EXPECT_EQ(plat::point(56 + 281, 424), 0);
  mouse_call(1);  // edit_box hid the pointer and was left mid-edit
}

TEST_F(Fields, EditBoxRestoresTheScreen) {
  // Something under the box: a line and a text on the field's row.
  plat::line(40, 420, 600, 430, 1);
  plat::print_at(27, 30, "under");
  const std::vector<std::uint8_t> before(plat::framebuffer(),
                                         plat::framebuffer() + 640 * 480);
  std::vector<std::string> grid;
  for (int r = 1; r <= 30; ++r) grid.push_back(plat::screen_row(r));

  std::string text = "N12" + std::string(23, ' ');
  keys({"G01X5", "Enter"});
  edit_box(text);
  EXPECT_EQ(text, "N12G01X5");

  const std::vector<std::uint8_t> after(plat::framebuffer(),
                                        plat::framebuffer() + 640 * 480);
  EXPECT_TRUE(before == after);
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(plat::screen_row(r), grid[r - 1]) << r;
}

TEST_F(Fields, EditBoxCancelled) {
  std::string text = "S800";
  keys({"0", "Esc"});
  edit_box(text);
  EXPECT_EQ(text, kEscText);
}

struct PointCase {
  const char* start;
  std::vector<std::string> typed;
  float x, y, r;
};

TEST_F(Fields, EnterPointReadsUpToThreeNumbers) {
  const PointCase cases[] = {
      {"", {"X10.5 Y-3 R2", "Enter"}, 10.5f, -3, 2},
      {"", {"7", "Enter"}, 7, 91, 92},             // only X
      {"", {"X12Y5", "Enter"}, 12, 5, 92},
      {"", {"Y12 X5", "Enter"}, 12, 5, 92},        // letters only separate
      {"", {"12 5", "Enter"}, 12, 5, 92},          // so do blanks
      {"", {"+4.25,-.5;1E", "Enter"}, 4.25f, -0.5f, 1},
      {"X100  Y50", {"Enter"}, 100, 50, 92},       // the offered text
      {"", {"Enter"}, 90, 91, 92},                 // nothing typed
  };
  for (const auto& c : cases) {
    ed.el.x = 90, ed.el.y = 91, ed.el.r = 92;
    std::string text = c.start;
    keys(c.typed);
    enter_point(text);
    EXPECT_EQ(text, c.start);  // the argument stays as it was
    EXPECT_EQ(ed.el.x, c.x) << c.typed[0];
    EXPECT_EQ(ed.el.y, c.y) << c.typed[0];
    EXPECT_EQ(ed.el.r, c.r) << c.typed[0];
  }
}

TEST_F(Fields, EnterPointScreenPositionAndStatusRow) {
  plat::print_at(30, 2, std::string(40, '#'));
  std::string text;
  keys({"X10.5 Y-3", "Enter"});
  enter_point(text);
  // Origin (320, 240), view 1000 x 750.
  EXPECT_EQ(ed.el.sx, 327);  // CINT(320 + 10.5 / 1000 * 640) = CINT(326.72)
  EXPECT_EQ(ed.el.sy, 242);  // CINT(240 + 3 / 750 * 480) = CINT(241.92)
  EXPECT_EQ(cells(30, 2, 41), "X10.5 Y-3" + std::string(32, ' '));
}

TEST_F(Fields, EnterPointCancelled) {
  ed.el.x = 1, ed.el.y = 2, ed.el.r = 3;
  std::string text = "X5";
  keys({"9", "Esc"});
  enter_point(text);
  EXPECT_EQ(text, kEscText);
  EXPECT_EQ(ed.el.x, 1);
  EXPECT_EQ(ed.el.y, 2);
  EXPECT_EQ(ed.el.r, 3);
}

// A right click during editing cancels like Esc: the free block of the
// running editor ("k") is not written.
TEST(FieldsSession, RightClickCancels) {
  namespace ps = plat::support;
  const std::string root = ps::make_temp_dir();
  const auto r = ps::run_session("millcad",
                                 "sync\n"
                                 "mouse 300 300\n"
                                 "sync\n"
                                 "type \"k\"\n"
                                 "sync\n"
                                 "type \"G01\"\n"
                                 "sync\n"
                                 "snap typed\n"
                                 "down right\n"
                                 "wait 50\n"
                                 "up right\n"
                                 "sync\n"
                                 "key Enter\n"
                                 "sync\n"
                                 "snap after\n",
                                 root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "typed", 27).substr(7, 6), "N0G01 ");
  // Enter after the cancel reaches the main loop, not the field.
  EXPECT_EQ(ps::read_file(root + "/kalniro/saprfrez/program.dat"), "");
  EXPECT_EQ(ps::snap_row(r.dir, "after", 27).find("N0G01"), std::string::npos);
}

}  // namespace
}  // namespace cad
