// Picking in the turning editor: the nearest point, line or circle within
// 10 world units, the first of equal distances, the second line passing over
// the first; the element descriptions; deleting a field of points; moving
// the origin onto a point, which shifts the drawing and contour files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lathe_editor.h"

namespace lathe {
namespace {

using cad::ed;

constexpr const char* kDrawing = "c:\\kalniro\\saprtok\\saprbuf.dat";
constexpr const char* kContour = "c:\\kalniro\\saprtok\\kontbuf.dat";

class LathePicking : public ::testing::Test {
 protected:
  void SetUp() override { test::started_lathe_editor(); }
  // The axes of the start view and then `records` (five values each),
  // written to the drawing file and loaded.
  static void drawing(const std::vector<float>& records) {
    std::vector<float> all = {1, 0, 0, 0, 600, 1, 1, 0, 0, 40};
    all.insert(all.end(), records.begin(), records.end());
    std::string text;
    for (float v : all) text += cad::PrintLine().num(v).end();
    ASSERT_TRUE(plat::file_write_all(kDrawing, text));
    cad::load_drawing();
    cad::reset_program_and_redraw(2);
  }
  // The mouse's world point: one pixel is 1.5625 units in the start view.
  static void mouse_at(int px, int py) {
    plat::testing::mouse_move(px, py);
    cad::show_coordinates(0);
  }
  static i16 pick(i16 kind) {
    cad::pick_nearest_object(kind);
    return ed.not_found != 0 ? i16(-1) : kind;
  }
};

TEST_F(LathePicking, NearestWithinTenUnitsFirstOfEqualDistances) {
  // The mouse at pixel (536, 59) is the world point (Z -100, X 29.6875).
  drawing({0, 0, -100, 39.5875f, 0,   // 9.9 units below: record 3
           0, 0, -100, 19.6875f, 0,   // exactly 10 above: too far
           1, 0, 0, 35, 0});          // a horizontal line 5.3 units away
  mouse_at(536, 59);
  EXPECT_EQ(pick(0), 3);
  EXPECT_FLOAT_EQ(ed.el.y, 39.5875f);
  EXPECT_EQ(pick(1), 5);
  // Record 3 alone is 10 units away from this pointer: nothing.
  drawing({0, 0, -100, 39.6875f, 0});
  mouse_at(536, 59);
  ed.el.x = 7;
  EXPECT_EQ(pick(0), -1);
  EXPECT_FLOAT_EQ(ed.el.x, 7.0f);  // the current point is left as it was
  // Two points at the same distance: the earlier one.
  drawing({0, 0, -105, 29.6875f, 0, 0, 0, -95, 29.6875f, 0});
  mouse_at(536, 59);
  EXPECT_EQ(pick(0), 3);
  EXPECT_FLOAT_EQ(ed.el.x, -105.0f);
}

TEST_F(LathePicking, LinesAndCirclesByTheirDistance) {
  drawing({2, 0, -100, 0, 25,          // circle: its rim 4.6875 away
           1, 1, -104, 0, 0,           // vertical at Z -104: 4 away
           1, 2, -100, 27, 1});        // sloped: 3.80 away, the last record
  mouse_at(536, 59);
  EXPECT_EQ(pick(2), 3);
  EXPECT_FLOAT_EQ(ed.el.r, 25.0f);
  EXPECT_EQ(pick(1), 5);
  // The second line passes over the first, also when that is the file's
  // last record.
  EXPECT_EQ(pick(11), 4);
  EXPECT_FLOAT_EQ(ed.el.x, -104.0f);
}

TEST_F(LathePicking, DescriptionsUseTheLatheWords) {
  struct Case {
    i16 kind;
    float sub, z, x, r;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, -100, 29.5f, 0, "T Z-100 X29.5"},       {1, 0, 0, 75, 0, "Lg X75"},
      {1, 1, -200, 0, 0, "Lv Z-200"},                {1, 2, -5, 1, -1, "L2T Z-5 X1 TG-1"},
      {1, 3, 3, 4, 0.5f, "LN Z3 X4 TG.5"},           {2, 0, -400, 150, 50, "O Z-400 X150 R50"},
      {5, 1, 2, 3, 4, "??? Z2 X3 4"},
  };
  for (const Case& c : cases) {
    ed.el.kind = c.kind;
    ed.el.sub = c.sub;
    ed.el.x = c.z;
    ed.el.y = c.x;
    ed.el.r = c.r;
    cad::describe_object(c.kind, c.sub);
    std::string want = "  " + std::string(c.text);
    want += std::string(53 - std::string(c.text).size(), ' ');
    EXPECT_EQ(plat::testing::row_text(30).substr(0, want.size()), want) << c.text;
  }
}

TEST_F(LathePicking, DeletingAFieldOfFourPointsRemovesItsHeaderAndPoints) {
  drawing({0, 3, -100, 20, 4,  0, 0, -100, 20, 4,  0, 0, -50, 20, 4,
           0, 0, -100, 70, 4,  0, 0, -50, 70, 4,   0, 0, -300, 100, 0});
  ASSERT_EQ(ed.drawing.used, 40);
  // The header lies under its first point: points are searched first.
  const int px = cad::view_screen_x(-100), py = cad::view_screen_y(20);
  plat::testing::mouse_move(px, py);
  cad::show_coordinates(0);
  plat::testing::push_ext_key(83);  // Del
  cad::pick_and_edit_element(0);
  EXPECT_EQ(ed.drawing.used, 15);
  EXPECT_FLOAT_EQ(ed.drawing.v[13], -300.0f);
}

TEST_F(LathePicking, MovingTheOriginOntoAPointShiftsEverything) {
  drawing({0, 0, -100, 30, 0, 1, 0, 0, 60, 0});
  ASSERT_TRUE(plat::file_write_all(kContour, cad::contour_record_line({0, -50, 10, 0}) +
                                                 cad::contour_record_line({2, -20, 40, 15})));
  ed.el.kind = 0;
  ed.el.x = -100;  // pixel (536, 59)
  ed.el.y = 30;
  ed.not_found = 0;
  cad::move_origin(1);
  EXPECT_EQ(ed.view.origin_x, 536);
  EXPECT_EQ(ed.view.origin_y, 59);
  // Every Z rises by 100 (the Z of the point's column), every X falls by
  // 29.6875 (the X of its row): each element keeps its place on the screen.
  EXPECT_FLOAT_EQ(ed.drawing.v[13], 0.0f);
  EXPECT_FLOAT_EQ(ed.drawing.v[14], 0.3125f);
  EXPECT_FLOAT_EQ(ed.drawing.v[19], 30.3125f);
  EXPECT_EQ(cad::view_screen_y(ed.drawing.v[19]), cad::view_screen_y(30.3125f));
  std::string contour;
  ASSERT_TRUE(plat::file_read_all(kContour, contour));
  cad::ItemReader reader(contour);
  cad::ContourRecord rec;
  ASSERT_TRUE(cad::read_contour_record(reader, rec));
  EXPECT_FLOAT_EQ(rec.x, 50.0f);
  EXPECT_FLOAT_EQ(rec.y, -19.6875f);
  ASSERT_TRUE(cad::read_contour_record(reader, rec));
  EXPECT_EQ(rec.kind, 2);
  EXPECT_FLOAT_EQ(rec.x, 80.0f);
  EXPECT_FLOAT_EQ(rec.y, 10.3125f);
  EXPECT_FLOAT_EQ(rec.r, 15.0f);
  // The drawing file holds what the buffer holds.
  const std::string file = test::file(kDrawing);
  EXPECT_NE(file.find(" 536 "), std::string::npos);
  EXPECT_NE(file.find(" .3125 "), std::string::npos);
}

}  // namespace
}  // namespace lathe
