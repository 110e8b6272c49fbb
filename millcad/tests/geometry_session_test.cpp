// The milling editor run as the operator runs it: construction through the
// menus, a right-click pick with its description, deletion, and a point made
// the new origin.  The view is 640 units wide (one unit per pixel, origin at
// pixel (320, 240)); the files are compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "geometry_session.h"

namespace cad::test {
namespace {

// The records that the construction session adds, in the comma form.
std::string constructed() {
  return zones({" 0", " 0", " 10", " 20", " 0"}) +      // absolute points
         zones({" 0", " 0", " 50", " 40", " 0"}) +
         zones({" 0", " 0", " 50", " 0", " 0"}) +
         zones({" 1", " 0", " 12.5", " 12.5", " 0"}) +  // horizontal line
         zones({" 1", " 2", " 50", " 40", " .5"}) +     // through (10,20), (50,40)
         zones({" 1", " 3", " 10", " 20", "-.9999987"}) +  // 45 degrees
         zones({" 2", " 3", " 35", " 20", " 25"}) +     // three points
         zones({" 0", " 3", " 100", "-100", " 9"}) +    // field 3 x 3
         zones({" 0", " 0", " 100", "-100", " 9"}) + zones({" 0", " 0", " 150", "-100", " 9"}) +
         zones({" 0", " 0", " 200", "-100", " 9"}) + zones({" 0", " 0", " 100", "-80", " 9"}) +
         zones({" 0", " 0", " 150", "-80", " 9"}) + zones({" 0", " 0", " 200", "-80", " 9"}) +
         zones({" 0", " 0", " 100", "-60", " 9"}) + zones({" 0", " 0", " 150", "-60", " 9"}) +
         zones({" 0", " 0", " 200", "-60", " 9"});
}

std::string construction_script() {
  std::string s;
  s += point_item(0);  // "Задается абсолютно"
  s += click(330, 220) + enter("X10 Y20");
  s += click(370, 200) + enter("X50 Y40");
  s += click(370, 240) + enter("X50 Y0");
  s += leave();
  s += line_item(0);  // "Горизонтальная"
  s += click(400, 200) + enter("12.5") + leave();
  s += line_item(2);  // "Между 2-точками": (10, 20) and (50, 40)
  s += click(331, 221) + click(369, 199) + leave();
  s += line_item(3);  // "Наклон через точку": (10, 20), the proposed 45 degrees
  s += click(330, 220) + "wait_text 30 2 \"T 45.000\"\n" + accept() + leave();
  s += circle_item(3);  // "Три точки"
  s += click(330, 220) + click(370, 200) + click(370, 240) + leave();
  s += point_item(3);  // "Пoлe точек": corner, size, steps
  s += click(420, 340) + enter("X100 Y-100") + "wait_text 30 2 \"X 100  Y 100\"\n" +
       enter("X100 Y40") + "wait_text 30 2 \"X 50   Y 50\"\n" + enter("X50 Y20");
  return s + "snap built\n";
}

TEST(GeometrySession, ConstructionAppendsOneRecordPerLine) {
  EditorJob job;
  const auto r = job.run(construction_script());
  ASSERT_EQ(r.status, 0) << plat::support::read_log(r.dir, "session.log");
  EXPECT_EQ(job.drawing(), new_drawing() + constructed());
  // The field ends its run with the last point described.
  EXPECT_EQ(plat::support::snap_row(r.dir, "built", 30).substr(0, 18), "  Toc X200 Y-60   ");
}

TEST(GeometrySession, PickDescribeDeleteAndMoveTheOrigin) {
  EditorJob job;
  job.write("kalniro/saprfrez/saprbuf.dat", new_drawing() + constructed());
  job.write("kalniro/saprfrez/kontbuf.dat",
            zones({" 0", " 50", " 40", " 0"}) + zones({" 1", " 100", " 40", " 0"}));

  // Right click on the horizontal line (world y 12.5 is pixel row 228).
  auto r = job.run(click(500, 228, "right") + "wait_text 30 3 \"Lgor Y12.5\"\nsnap picked\n" +
                   "key Del\nsync\n");
  ASSERT_EQ(r.status, 0) << plat::support::read_log(r.dir, "session.log");
  EXPECT_TRUE(starts_with(plat::support::snap_row(r.dir, "picked", 29),
                          "Отмена_ESC  Удаление_DEL  "));
  EXPECT_EQ(plat::support::snap_row(r.dir, "picked", 30).substr(0, 14), "  Lgor Y12.5  ");
  const std::string after_delete = per_line({
      " 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0", " 240", " 0", " 0", " 0", " 0", " 0",
      " 0", " 0", " 10", " 20", " 0", " 0", " 0", " 50", " 40", " 0", " 0", " 0", " 50", " 0", " 0",
      " 1", " 2", " 50", " 40", " .5", " 1", " 3", " 10", " 20", "-.9999987",
      " 2", " 3", " 35", " 20", " 25", " 0", " 3", " 100", "-100", " 9",
      " 0", " 0", " 100", "-100", " 9", " 0", " 0", " 150", "-100", " 9",
      " 0", " 0", " 200", "-100", " 9", " 0", " 0", " 100", "-80", " 9",
      " 0", " 0", " 150", "-80", " 9", " 0", " 0", " 200", "-80", " 9",
      " 0", " 0", " 100", "-60", " 9", " 0", " 0", " 150", "-60", " 9",
      " 0", " 0", " 200", "-60", " 9"});
  EXPECT_EQ(job.drawing(), after_delete);

  // Right click on the point (50, 40), Enter: it becomes the origin.
  r = job.run(click(370, 200, "right") + "wait_text 30 3 \"Toc X50 Y40\"\nsnap point\n" +
              "key Enter\nsync\nsnap moved\n");
  ASSERT_EQ(r.status, 0) << plat::support::read_log(r.dir, "session.log");
  EXPECT_TRUE(starts_with(plat::support::snap_row(r.dir, "point", 29),
                          "Отмена_ESC  Удалить_DEL  Перетащить начало координат_ENTER"));
  EXPECT_EQ(plat::support::snap_row(r.dir, "moved", 30).substr(0, 13), "  Toc X0 Y0  ");
  EXPECT_EQ(job.drawing(),
            per_line({" 1", " 0", " 0", " 0", " 370", " 1", " 1", " 0", " 0", " 200",
                      " 0", " 0", "-50", "-40", " 0", " 0", " 0", "-40", "-20", " 0",
                      " 0", " 0", " 0", " 0", " 0", " 0", " 0", " 0", "-40", " 0",
                      " 1", " 2", " 0", " 0", " .5", " 1", " 3", "-40", "-20", "-.9999987",
                      " 2", " 3", "-15", "-20", " 25", " 0", " 3", " 50", "-140", " 9",
                      " 0", " 0", " 50", "-140", " 9", " 0", " 0", " 100", "-140", " 9",
                      " 0", " 0", " 150", "-140", " 9", " 0", " 0", " 50", "-120", " 9",
                      " 0", " 0", " 100", "-120", " 9", " 0", " 0", " 150", "-120", " 9",
                      " 0", " 0", " 50", "-100", " 9", " 0", " 0", " 100", "-100", " 9",
                      " 0", " 0", " 150", "-100", " 9"}));
  EXPECT_EQ(job.read("kalniro/saprfrez/vrembuf.dat"),
            zones({" 0", " 0", " 0", " 0"}) + zones({" 1", " 50", " 0", " 0"}));
  EXPECT_EQ(job.read("kalniro/saprfrez/kontbuf.dat"),
            per_line({" 0", " 0", " 0", " 0", " 1", " 50", " 0", " 0"}));
}

TEST(GeometrySession, EscapeLeavesThePickedElement) {
  EditorJob job;
  job.write("kalniro/saprfrez/saprbuf.dat", new_drawing() + constructed());
  const auto r = job.run(click(500, 228, "right") + "wait_text 30 3 \"Lgor Y12.5\"\nkey Esc\n");
  ASSERT_EQ(r.status, 0) << plat::support::read_log(r.dir, "session.log");
  EXPECT_EQ(job.drawing(), new_drawing() + constructed());
}

}  // namespace
}  // namespace cad::test
