// Contours, hole marks, the machining start and the generator as the
// operator uses them, through scripted sessions of the real editor (one
// world unit per pixel, origin at pixel (320, 240)); the contour and
// program files are compared byte for byte, and the program is run on the
// virtual milling machine the editor hands over to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cad/editor.h"
#include "cut_session.h"

namespace {

using namespace cutcad::test;

void expect_ran(const ps::SessionResult& r) {
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
}

std::string rec(const char* kind, const char* x, const char* y, const char* r) {
  return zones({kind, x, y, r});
}

// A square of 100 from the origin, and a second contour beside it.
const std::string kSquare = rec(" 0", " 0", " 0", " 0") + rec(" 1", " 100", " 0", " 0") +
                            rec(" 1", " 100", " 100", " 0") + rec(" 1", " 0", " 100", " 0") +
                            rec(" 1", " 0", " 0", " 0");
const std::string kOther = rec(" 0", "-150", "-50", " 0") + rec(" 1", "-100", "-50", " 0");

TEST(CutContoursSession, FreePointsAndAHoleMarkGoIntoTheContourFile) {
  CutJob job;
  // A drawing point at (-50, 50) for the hole mark.
  job.write(kDrawing, ps::read_file(job.root + "/" + kDrawing) +
                          zones({" 0", " 0", "-50", " 50", " 0"}));
  const ps::SessionResult r = job.run(
      menu(kContourMenu, 0) + "wait_text 29 1 \"Левой кнопкой выбирите начальную\"\n" +
      press(330, 240) + "wait_text 29 1 \"Выбирите следующую точку\"\n" + press(430, 240) +
      "key \"3\"\nsync\n" + press(430, 140) + press(300, 300, "right") + idle_prompt() +
      menu(kContourMenu, 6) + "wait_text 29 1 \"Левой кнопкой помечайте\"\n" + press(273, 191) +
      "key Esc\nsync\n" + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kContours),
            rec(" 0", " 10", " 0", " 0") + rec(" 1", " 110", " 0", " 50") +
                rec(" 3", " 110", " 100", " 50") + rec(" 0", "-50", " 50", " 0"));
}

TEST(CutContoursSession, TheMachiningStartRewritesOnlyItsContour) {
  CutJob job;
  job.write(kContours, kSquare + kOther);
  const ps::SessionResult r =
      job.run(press(320, 240, "right") + "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" +
              press(420, 190) + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kContours),
            rec(" 0", " 100", " 50", " 0") + rec(" 1", " 100", " 100", " 0") +
                rec(" 1", " 0", " 100", " 0") + rec(" 1", " 0", " 0", " 0") +
                rec(" 1", " 100", " 0", " 0") + rec(" 1", " 100", " 50", " 0") + kOther);
  EXPECT_EQ(job.read("kalniro/saprfrez/det0.dat"), job.read(kContours));
}

// Where the second click falls on the square: the first line (nothing of
// the contour comes before the split record), and a corner, where the end
// of the earlier line wins and the contour begins with a piece of no length.
TEST(CutContoursSession, TheMachiningStartOnTheFirstLineAndOnACorner) {
  struct Case {
    int x, y;
    std::string expected;
  };
  const Case cases[] = {
      {370, 240,
       rec(" 0", " 50", " 0", " 0") + rec(" 1", " 100", " 0", " 0") +
           rec(" 1", " 100", " 100", " 0") + rec(" 1", " 0", " 100", " 0") +
           rec(" 1", " 0", " 0", " 0") + rec(" 1", " 50", " 0", " 0")},
      {420, 240,
       rec(" 0", " 100", " 0", " 0") + rec(" 1", " 100", " 0", " 0") +
           rec(" 1", " 100", " 100", " 0") + rec(" 1", " 0", " 100", " 0") +
           rec(" 1", " 0", " 0", " 0") + rec(" 1", " 100", " 0", " 0")},
  };
  for (const Case& c : cases) {
    CutJob job;
    job.write(kContours, kSquare);
    const ps::SessionResult r = job.run(
        press(320, 240, "right") +
        "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" + press(c.x, c.y) +
        idle_prompt());
    expect_ran(r);
    EXPECT_EQ(job.read(kContours), c.expected) << c.x;
  }
}

// The machining start put on the corner (100, 0), then the square cut from
// there: the piece of no length that now begins the contour gives no block,
// and the cut begins and ends at the corner's kerf point (101, -1) with the
// pierce 1 farther out on the same corner, beside the part.
TEST(CutContoursSession, AMachiningStartOnACornerIsCutRoundThatCorner) {
  CutJob job;
  job.write(kContours, kSquare);
  const std::string choose = "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n";
  const ps::SessionResult r = job.run(
      press(320, 240, "right") + "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" +
      press(420, 240) + idle_prompt() + menu(kMachining, 7) + choose + press(420, 240) + choose +
      press(300, 300, "right") + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kProgram),
            "N0G00G40G90X102Y-2\r\nN2G71\r\nN4G01G42D1X101Y-1\r\nN6G01X101Y101\r\n"
            "N8G01X-1Y101\r\nN10G01X-1Y-1\r\nN12G01X101Y-1\r\nN14G40G74\r\n");
}

TEST(CutContoursSession, AnEmptyContourFileIsSaidAndLeftAlone) {
  CutJob job;
  job.write(kContours, "");
  // Something drawn under the click: the axes' ring at the origin.
  const ps::SessionResult r = job.run(press(320, 240, "right") +
                                      "wait_text 29 1 \"Файл контуров пуст!\"\nkey Enter\n" +
                                      idle_prompt() + menu(kMachining, 7) +
                                      "wait_text 29 1 \"Файл контуров пуст!\"\nkey Enter\n" +
                                      idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), "");
  EXPECT_EQ(job.read(kProgram), "");
}

TEST(CutContoursSession, AClickFarFromEveryStartChangesNothing) {
  CutJob job;
  job.write(kContours, kSquare + kOther);
  // On the square's side, 50 from its start: not a contour's start.
  const ps::SessionResult r = job.run(press(370, 240, "right") + "sync\n" + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), kSquare + kOther);
}

// Two hole marks drilled under the canned cycle, one after the other until
// the right button; then the first mark deleted, the second kept on Esc.
TEST(CutContoursSession, HoleMarksAreDrilledOneByOneAndDeletedOneByOne) {
  std::vector<std::string> params = cutting_table();
  params[20] = "G81";
  params[21] = "P1";
  CutJob job(params);
  const std::string marks = rec(" 0", " 0", " 0", " 0") + rec(" 0", " 50", " 50", " 0");
  job.write(kContours, marks);
  const std::string choose = "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n";
  const ps::SessionResult r =
      job.run(menu(kMachining, 7) + choose + press(320, 240) + choose + press(370, 190) + choose +
              press(300, 300, "right") + idle_prompt() + menu(kContourMenu, 7) + choose +
              press(320, 240) + "wait_text 29 1 \"Удаление_DEL\"\nkey Del\n" + choose +
              press(370, 190) + "wait_text 29 1 \"Удаление_DEL\"\nkey Esc\n" + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kProgram), "N0 G90X0Y0\r\nN2 X50Y50\r\n");
  EXPECT_EQ(job.read(kContours), rec(" 0", " 50", " 50", " 0"));
}

// The machining menu's state from P26 to P29 at its first opening.
TEST(CutContoursSession, TheMachiningMenuShowsTheStateOfP26ToP29) {
  struct Case {
    const char* p27;
    const char* p28;
    const char* p29;
    const char* marks;  // G41, G42, pattern 1, 2, 3
  };
  const Case cases[] = {
      {" 41", " 32", " 251", "√  √ "},
      {" 42", " 32", " 32", " √  √"},
      {" 7", " 251", " 32", " √√  "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> params = cutting_table();
    params[26] = c.p27;
    params[27] = c.p28;
    params[28] = c.p29;
    CutJob job(params);
    const ps::SessionResult r =
        job.run("mouse 420 10\nsync\nsnap menu\nmouse 420 300\nsync\n" + idle_prompt());
    expect_ran(r);
    std::string marks;
    for (int row : {2, 3, 5, 6, 7}) marks += cells(r, "menu", row, 51, 1);
    EXPECT_EQ(marks, c.marks) << c.p27 << c.p28 << c.p29;
    EXPECT_EQ(cells(r, "menu", 2, 52, 18), " Контур справа G41");
    EXPECT_EQ(cells(r, "menu", 9, 51, 17), " Начать обработку") << c.p27;
  }
}

// Launcher -> cutting editor -> " Начать обработку" on the square -> the
// virtual milling machine runs the program to its end.
TEST(CutContoursSession, AMachinedContourRunsOnTheVirtualMachine) {
  CutJob job;
  job.write(kContours, kSquare);
  const std::string script =
      "sync\n" + press(300, 56) + "wait_program cutcad 10000\nsync\n" + menu(kMachining, 7) +
      "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n" + press(320, 240) +
      "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n" +
      press(300, 300, "right") + idle_prompt() + menu(kFile, 4) +
      "wait_program millcnc 10000\nsync\nkey F3\nkey Enter\nsync\nsnap ran\nend\n";
  const ps::SessionResult r = ps::run_session("cncmenu", script, job.root);
  expect_ran(r);
  // The square is closed and starts at its corner (0, 0): the cut begins
  // and ends at that corner's kerf point (-1, -1), the approach 1 farther
  // out on the same corner.
  EXPECT_EQ(job.read(kProgram),
            "N0G00G40G90X-2Y-2\r\nN2G71\r\nN4G01G42D1X-1Y-1\r\nN6G01X101Y-1\r\n"
            "N8G01X101Y101\r\nN10G01X-1Y101\r\nN12G01X-1Y-1\r\nN14G40G74\r\n");
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("cutcad c:\\kalniro\\sapr\\millcnc.exe"),
            std::string::npos);
  EXPECT_NE(ps::snap_row(r.dir, "ran", 6).find("онец программы!"), std::string::npos)
      << ps::snap_text(r.dir, "ran");
  EXPECT_NE(ps::snap_row(r.dir, "ran", 7).find("X  -1.000"), std::string::npos);
}

}  // namespace

namespace {

// A contour file of nonsense and of numbers at the edge of the range: the
// editor draws, searches and generates without harm and goes on.
TEST(CutContoursSession, AContourFileOfNonsenseHarmsNothing) {
  CutJob job;
  const std::string junk = rec(" 0", " 0", " 0", " 0") + rec(" 1", " 3E+38", "-3E+38", " 0") +
                           rec(" 3", "-3E+38", " 1E+38", " 1E+38") + "abc,,\r\n1e999 nan\r\n" +
                           rec(" 2", " 0", " 0", "-5") + rec(" 9", " 1", " 1", " 1");
  job.write(kContours, junk);
  const std::string choose = "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n";
  const ps::SessionResult r = job.run(
      press(320, 240, "right") + "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" +
      press(322, 240) + "sync\nkey Enter\nsync\n" + idle_prompt() + menu(kMachining, 7) + choose +
      press(320, 240) + "sync\nkey Enter\nsync\n" + menu(kContourMenu, 4) + idle_prompt() +
      "snap after\n");
  expect_ran(r);
  EXPECT_EQ(cells(r, "after", 1, 43, 7), "процесс");
}

}  // namespace

namespace {

// An imported polyline taken as a contour from its first vertex; a first
// click near no point asks again and takes nothing.
TEST(CutContoursSession, APolylineBecomesAContourFromItsFirstVertex) {
  CutJob job;
  job.write(kDrawing, ps::read_file(job.root + "/" + kDrawing) +
                          zones({" 0", " 8", " 20", " 20", " 0"}) +
                          zones({" 5", " 20", " 20", " 70", " 20"}) +
                          zones({" 5", " 70", " 20", " 70", " 70"}) +
                          zones({" 15", " 0", " 0", " 0", " 0"}));
  const std::string start = "wait_text 29 1 \"Левой кнопкой выбирите начальную точку контура!\"\n";
  const ps::SessionResult r = job.run(menu(kContourMenu, 5) + start + press(450, 100) + start +
                                      press(343, 218) + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(job.read(kContours), rec(" 0", " 20", " 20", " 0") + rec(" 1", " 70", " 20", " 0") +
                                     rec(" 1", " 70", " 70", " 0"));
}

}  // namespace

namespace {

// A click on an arc: it is split there, its two pieces keeping its kind and
// radius.
TEST(CutContoursSession, TheMachiningStartSplitsAnArc) {
  CutJob job;
  job.write(kContours, rec(" 0", " 0", " 0", " 0") + rec(" 1", " 100", " 0", " 0") +
                           rec(" 3", " 100", " 100", " 50") + rec(" 1", " 0", " 100", " 0") +
                           rec(" 1", " 0", " 0", " 0"));
  const ps::SessionResult r = job.run(
      press(320, 240, "right") + "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" +
      press(470, 190) + idle_prompt());
  expect_ran(r);
  cad::ItemReader reader(job.read(kContours));
  std::vector<cad::ContourRecord> recs;
  cad::ContourRecord one;
  while (cad::read_contour_record(reader, one)) recs.push_back(one);
  ASSERT_EQ(recs.size(), 6u);
  const cad::ContourRecord& start = recs[0];
  EXPECT_EQ(start.kind, 0);
  EXPECT_NEAR(start.x, 150.0f, 0.05f);
  EXPECT_NEAR(start.y, 50.0f, 0.05f);
  const float expected[5][4] = {{3, 100, 100, 50}, {1, 0, 100, 0}, {1, 0, 0, 0}, {1, 100, 0, 0},
                                {3, start.x, start.y, 50}};
  for (std::size_t k = 1; k < 6; ++k) {
    EXPECT_EQ(recs[k].kind, expected[k - 1][0]) << k;
    EXPECT_EQ(recs[k].x, expected[k - 1][1]) << k;
    EXPECT_EQ(recs[k].y, expected[k - 1][2]) << k;
    EXPECT_EQ(recs[k].r, expected[k - 1][3]) << k;
  }
}

}  // namespace

namespace {

struct Point {
  float x, y;
};

// The points the torch cuts through, from the approach point where it goes
// down ("G71") to the last move: the X and Y of every block of an absolute
// program of one cut.
std::vector<Point> cut_path(const std::string& program) {
  std::vector<Point> path;
  std::size_t pos = 0;
  while (pos < program.size()) {
    const std::size_t eol = program.find("\r\n", pos);
    const std::string line = program.substr(pos, eol - pos);
    pos = eol == std::string::npos ? program.size() : eol + 2;
    const std::size_t x = line.find('X'), y = line.find('Y');
    if (x == std::string::npos || y == std::string::npos) continue;
    path.push_back({std::stof(line.substr(x + 1)), std::stof(line.substr(y + 1))});
  }
  return path;
}

float distance_to_segment(Point p, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool inside(Point p, const std::vector<Point>& polygon) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// The nearest the cut comes to the part, sampled every 0.05 along it: the
// part is the polygon's inside, or its outside for a hole; a point on the
// part's side counts as a negative distance.
float nearest_to_part(const std::vector<Point>& path, const std::vector<Point>& polygon,
                      bool hole) {
  float nearest = 1e9f;
  for (std::size_t k = 1; k < path.size(); ++k) {
    const Point a = path[k - 1], b = path[k];
    const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 0.05f);
    for (int s = 0; s <= steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      const Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      float d = 1e9f;
      for (std::size_t i = 0; i < polygon.size(); ++i)
        d = std::fmin(d, distance_to_segment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
      if (inside(p, polygon) != hole) d = -d;
      nearest = std::fmin(nearest, d);
    }
  }
  return nearest;
}

// Machining starts put on the corners in turn, each chosen from where the
// one before left the contour's start, then the contour cut from the last:
// the program is the one a single start on the last corner gives, and the
// kerf path keeps half the kerf (1) from the part everywhere.  A start on a
// corner begins the contour with a piece of no length, which a later start
// once carried into the middle of the contour, where the kerf path went
// into the part.
TEST(CutContoursSession, MachiningStartsInTurnCutAsOneStartOnTheLast) {
  struct Case {
    const char* what;
    std::vector<Point> polygon;  // the contour as drawn, from its start
    const char* side;            // P27
    std::vector<Point> starts;   // the corners chosen in turn
    bool arc = false;  // the side from (100, 0) is a half circle outwards
  };
  const std::vector<Point> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const std::vector<Point> ell = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
  const Case cases[] = {
      {"square outside", square, " 42", {{100, 0}, {100, 100}}},
      {"square as a hole", square, " 41", {{100, 0}, {0, 100}}},
      {"square as a hole, back to where it was drawn from", square, " 41", {{100, 100}, {0, 0}}},
      {"L from its concave corner on", ell, " 42", {{50, 50}, {0, 100}}},
      {"L, three starts", ell, " 42", {{100, 50}, {50, 50}, {100, 0}}},
      {"D, the arc's end first", square, " 42", {{100, 100}, {0, 100}}, true},
  };
  const auto pixel = [](Point p) {
    return std::pair{320 + static_cast<int>(p.x), 240 - static_cast<int>(p.y)};
  };
  const auto start_at = [&](Point from, Point to) {
    const auto [fx, fy] = pixel(from);
    const auto [tx, ty] = pixel(to);
    return press(fx, fy, "right") +
           "wait_text 29 1 \"Левой кнопкой выбирите начало обработки!\"\n" + press(tx, ty) +
           idle_prompt();
  };
  const auto cut_from = [&](Point start) {
    const auto [x, y] = pixel(start);
    const std::string choose =
        "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\"\n";
    return menu(kMachining, 7) + choose + press(x, y) + choose + press(300, 300, "right") +
           idle_prompt();
  };
  for (const Case& c : cases) {
    std::string drawn;
    const auto number = [](float v) { return (v < 0 ? "" : " ") + std::to_string(int(v)); };
    for (std::size_t i = 0; i <= c.polygon.size(); ++i) {
      const Point p = c.polygon[i % c.polygon.size()];
      const bool half_circle = c.arc && i == 2;
      drawn += rec(i == 0 ? " 0" : half_circle ? " 3" : " 1", number(p.x).c_str(),
                   number(p.y).c_str(), half_circle ? " 50" : " 0");
    }
    std::vector<std::string> params = cutting_table();
    params[26] = c.side;

    CutJob in_turn(params);
    in_turn.write(kContours, drawn);
    std::string script;
    Point from = c.polygon[0];
    for (const Point& to : c.starts) {
      script += start_at(from, to);
      from = to;
    }
    const ps::SessionResult r = in_turn.run(script + cut_from(from));
    expect_ran(r);

    CutJob once(params);
    once.write(kContours, drawn);
    const ps::SessionResult r1 = once.run(start_at(c.polygon[0], from) + cut_from(from));
    expect_ran(r1);

    const std::string program = in_turn.read(kProgram);
    EXPECT_EQ(program, once.read(kProgram)) << c.what;
    if (c.arc) continue;  // the distance check below follows lines only
    const std::vector<Point> path = cut_path(program);
    ASSERT_GE(path.size(), 5u) << c.what << "\n" << program;
    EXPECT_GE(nearest_to_part(path, c.polygon, c.side == std::string(" 41")), 0.999f)
        << c.what << "\n" << program;
  }
}

}  // namespace
