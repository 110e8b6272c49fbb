// Construction of points, lines and circles through the menus, over a
// drawing prepared for it: every method's record, and the geometry without a
// solution, which stores nothing.  The view is 640 units wide (one unit per
// pixel, origin at pixel (320, 240)).
#include <gtest/gtest.h>

#include <string>

#include "geometry_session.h"

namespace cad::test {
namespace {

// Lines, a circle and points to snap to (record numbers 4 to 15).
std::string prepared() {
  return new_drawing() +
         zones({" 1", " 1", " 30", " 30", " 0"}) +       // 4 vertical x 30
         zones({" 1", " 0", " 12.5", " 12.5", " 0"}) +   // 5 horizontal y 12.5
         zones({" 1", " 3", " 0", " 0", " 1"}) +         // 6 y = x
         zones({" 2", " 0", " 100", " 50", " 30"}) +     // 7 circle
         zones({" 0", " 0", " 100", " 50", " 0"}) +      // 8 its centre
         zones({" 0", " 0", " 160", " 50", " 0"}) +      // 9
         zones({" 0", " 0", "-100", " 80", " 0"}) +      // 10
         zones({" 0", " 0", "-60", " 80", " 0"}) +       // 11
         zones({" 0", " 0", "-100", " 120", " 0"}) +     // 12
         zones({" 5", "-90", "-50", "-50", "-50"}) +     // 13 segment, midpoint (-70, -50)
         zones({" 1", " 0", " 50", " 50", " 0"}) +       // 14 horizontal y 50
         zones({" 0", " 0", "-20", " 80", " 0"});        // 15
}

std::string session_log(const plat::support::SessionResult& r) {
  return plat::support::read_log(r.dir, "session.log");
}

TEST(Construction, LinesAndIntersectionPoints) {
  EditorJob job;
  job.write("kalniro/saprfrez/saprbuf.dat", prepared());
  std::string s;
  s += line_item(1) + click(200, 300) + enter("-70") + leave();  // vertical x -70
  s += point_item(1);  // "Пересечение 2-х линий"
  s += click(350, 228);  // x 30 and y 12.5
  s += click(332, 228);  // y = x and y 12.5
  s += click(250, 288);  // x -70 and the horizontal segment
  s += click(520, 234);  // the x axis and y 12.5 are parallel: the run ends
  s += idle_prompt();
  s += point_item(2);    // "Пересечение линия_круг"
  s += click(448, 188);  // y 50 and the circle: the crossing nearer the click
  s += click(395, 170);  // y = x misses the circle: the run ends
  s += idle_prompt();
  s += "snap done\n";
  const auto r = job.run(s);
  ASSERT_EQ(r.status, 0) << session_log(r);
  EXPECT_EQ(job.drawing(), prepared() +
                               zones({" 1", " 1", "-70", "-70", " 0"}) +
                               zones({" 0", " 1", " 30", " 12.5", " 0"}) +
                               zones({" 0", " 1", " 12.5", " 12.5", " 0"}) +
                               zones({" 0", " 1", "-70", "-50", "-50"}) +
                               zones({" 0", " 2", " 130", " 50", " 30"}));
  EXPECT_TRUE(starts_with(plat::support::snap_row(r.dir, "done", 30), "  Toc X130 Y50 "));
}

TEST(Construction, Circles) {
  EditorJob job;
  job.write("kalniro/saprfrez/saprbuf.dat", prepared());
  std::string s;
  s += circle_item(0) + click(480, 190) + "wait_text 30 2 \"R 100\"\n" + enter("R15") + leave();
  s += circle_item(1) + click(220, 160) + click(260, 160) + leave();
  // Two points and radius 25: first the centre above the chord, Esc for
  // the one below, Enter takes it.
  s += circle_item(2) + click(220, 160) + click(260, 160) + enter("R25");
  s += "wait_text 29 1 \"ESC-ом определите 1 из 2 кругов\"\nsnap above\nkey Esc\nsync\n";
  s += "snap below\nkey Enter\nsync\n" + leave();
  const auto r = job.run(s);
  ASSERT_EQ(r.status, 0) << session_log(r);
  EXPECT_EQ(job.drawing(), prepared() +
                               zones({" 2", " 0", " 160", " 50", " 15"}) +
                               zones({" 2", " 1", "-100", " 80", " 40"}) +
                               zones({" 2", " 2", "-80", " 65", " 25"}) +
                               zones({" 0", " 0", "-80", " 65", " 0"}));
}

TEST(Construction, NoSolutionStoresNothing) {
  EditorJob job;
  job.write("kalniro/saprfrez/saprbuf.dat", prepared());
  std::string s;
  // Two points with the same x: no line.
  s += line_item(2) + "wait_text 29 1 \"Выбирите первую точку прямой!\"\n" + click(220, 160) +
       "wait_text 29 1 \"Выбирите вторую точку прямой!\"\n" + click(220, 120) + idle_prompt();
  // A field with a zero step.
  s += point_item(3) + click(420, 340) + accept() + accept() + enter("X0 Y50") + idle_prompt();
  // Three points on one line.
  s += circle_item(3) + click(220, 160) + click(260, 160) + click(300, 160) + idle_prompt();
  // A line, but no circle within 10.
  s += point_item(2) + click(570, 188) + idle_prompt();
  // Nothing near at all.
  s += point_item(1) + click(600, 400) + idle_prompt();
  const auto r = job.run(s);
  ASSERT_EQ(r.status, 0) << session_log(r);
  EXPECT_EQ(job.drawing(), prepared());
}

// Sloped lines that cannot meet: a line of slope 0 beside a horizontal line
// (the intersection would divide by the slope) and two lines of one slope
// (by the difference of the slopes).  Each pair lies within 10 of its click;
// nothing is stored and the run ends.
TEST(Construction, ParallelSlopedLinesGiveNoPoint) {
  EditorJob job;
  const std::string drawing = new_drawing() +
                              zones({" 1", " 3", " 0", " 100", " 0"}) +    // y = 100
                              zones({" 1", " 0", " 92", " 92", " 0"}) +    // y = 92
                              zones({" 1", " 2", " 0", "-100", " .5"}) +   // y = x / 2 - 100
                              zones({" 1", " 3", " 0", "-108", " .5"});    // y = x / 2 - 108
  job.write("kalniro/saprfrez/saprbuf.dat", drawing);
  std::string s;
  s += point_item(1) + click(120, 144) + idle_prompt();  // world (-200, 96)
  s += point_item(1) + click(420, 294) + idle_prompt();  // world (100, -54)
  const auto r = job.run(s);
  ASSERT_EQ(r.status, 0) << session_log(r);
  EXPECT_EQ(job.drawing(), drawing);
}

TEST(Construction, AFullDrawingRefusesTheElement) {
  EditorJob job;
  std::string full = new_drawing();
  for (int i = 0; i < 1197; ++i) full += zones({" 0", " 0", " 1", " 1", " 0"});  // 6000 values
  job.write("kalniro/saprfrez/saprbuf.dat", full);
  const auto r = job.run(point_item(0) + click(400, 300) +
                         "wait_text 29 1 \"Чертеж заполнен\"\nsnap full\nkey Space\nsync\n");
  ASSERT_EQ(r.status, 0) << session_log(r);
  EXPECT_EQ(job.drawing(), full);
}

}  // namespace
}  // namespace cad::test
