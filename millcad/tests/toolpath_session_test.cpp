// The milling generator as the operator uses it, driven through scripted
// sessions of the real editor: the machining menu empties the program,
// starts machining, the contour is chosen with the mouse, and program.dat
// is compared block by block with the blocks worked out by hand.
//
// The view is one world unit per pixel with the origin at pixel (320, 240);
// the cutter diameter is 10 (offset 5 on the right side, G42) and the safe
// distance P23 is 2, so the approach lies 7 + the allowance beside the
// contour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;
using cad::test::click;
using cad::test::menu;
using cad::test::zones;

const char* const kParams = "kalniro/saprfrez/tekpar.dat";
const char* const kContours = "kalniro/saprfrez/kontbuf.dat";
const char* const kProgram = "kalniro/saprfrez/program.dat";

// The machining menu's title lies at x 396..470.
constexpr int kMachining = 420;

// Open contours: an L of two lines from (0, 0) along X to (40, 0) and up to
// (40, 30); a line to (20, 0) and a counter-clockwise arc of radius 10
// about (20, 10) to (30, 10).  A closed circle of radius 10 about (0, 0)
// from (10, 0), two half circles.
std::string l_shape() {
  return zones({" 0", " 0", " 0", " 0"}) + zones({" 1", " 40", " 0", " 0"}) +
         zones({" 1", " 40", " 30", " 0"});
}
std::string line_arc() {
  return zones({" 0", " 0", " 0", " 0"}) + zones({" 1", " 20", " 0", " 0"}) +
         zones({" 3", " 30", " 10", " 10"});
}
std::string small_circle() {
  return zones({" 0", " 10", " 0", " 0"}) + zones({" 3", "-10", " 0", " 10"}) +
         zones({" 3", " 10", " 0", " 10"});
}

struct Params {
  const char* p1 = "G90";
  const char* w = "W0";     // P9 allowance
  const char* l = "L1";     // P10 allowance step
  const char* r = "R0";     // P12 start height
  const char* z = "Z-4";    // P13 final depth
  const char* v = "V2";     // P14 step in Z
  const char* d = "D10";    // P11 cutter diameter
  const char* kind = " 2";  // P26
  const char* mark1 = " 251";  // P28: pattern 1
  const char* mark2 = " 32";   // P29
  const char* p21 = "R10";
  const char* p22 = "A45";
};

struct ToolpathJob {
  std::string root = ps::make_temp_dir();

  explicit ToolpathJob(const Params& p, const std::string& contours) {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    const std::vector<std::string> table = {
        p.p1, "G17", "G54", "M3", "S1000", "F200", "T1", "D1", p.w, p.l, p.d, p.r, p.z, p.v,
        "Q20", "P0", "M40", "L640", "Hne", "M20", p.p21, p.p22, "S2", "R0", "%1", p.kind, " 42",
        p.mark1, p.mark2, "X0"};
    std::string text;
    for (const std::string& t : table) text += t + "\r\n";
    write(kParams, text);
    // The axes with the origin at (320, 240) and a circle of radius 20
    // about (50, 0) to repeat around.
    write("kalniro/saprfrez/saprbuf.dat",
          cad::test::new_drawing() + zones({" 2", " 0", " 50", " 0", " 20"}));
    write(kContours, contours);
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
  ps::SessionResult run(const std::string& script) const {
    return ps::run_session("millcad", "sync\n" + script + "sync\nend\n", root, {}, 60);
  }
};

std::string wait_prompt(const std::string& text) {
  return "wait_text 29 1 \"" + text + "\"\n";
}
const char* const kChooseContour = "Левой кнопкой выбирите начало нужного контура!";

// Replaces an edit box's text by `text` and accepts it.
std::string retype(const std::string& text) {
  std::string s = "sync\n";
  for (int i = 0; i < 30; ++i) s += "key Backspace\n";
  return s + "type \"" + text + "\"\nkey Enter\nsync\n";
}

// "Удалить программу" (a new program: "%1" and the header N2), then
// "Начать обработку", the repetition input `before`, the contour whose
// start is at pixel (x, y), and, when `again`, the right click that ends
// the choice of further contours.
std::string machine(const std::string& before, int x, int y, bool again) {
  std::string s = menu(kMachining, 13) + cad::test::idle_prompt() + menu(kMachining, 12) +
                  before + wait_prompt(kChooseContour) + click(x, y) +
                  wait_prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n";
  if (again) s += wait_prompt(kChooseContour) + click(600, 400, "right");
  return s + cad::test::idle_prompt();
}

// The new program's designation and header, then the blocks.
std::string program(const char* p1, const std::vector<std::string>& blocks) {
  std::string s = "%1\r\nN2" + std::string(p1) + "G17G54M3S1000F200\r\n";
  for (const std::string& b : blocks) s += b + "\r\n";
  return s;
}

// Numbers the blocks from N4 in steps of 2.
std::vector<std::string> numbered(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  int n = 4;
  for (const std::string& w : words) {
    out.push_back("N" + std::to_string(n) + w);
    n += 2;
  }
  return out;
}

// One copy of the line-and-arc contour at offset 5 and one pass at Z-2,
// turned about (50, 0) or not: the approach point, the offset start, the
// end of the line, the end of the arc and its centre.
std::vector<std::string> line_arc_copy(const char* approach, const char* start,
                                       const char* corner, const char* end, const char* centre,
                                       bool first) {
  return {std::string("G00G40") + (first ? "G90" : "") + "Z20",
          std::string("G00") + approach,
          "G00Z0",
          "G01G40Z-2",
          std::string("G01G42D1") + start,
          std::string("G01") + corner,
          std::string("G03") + end + centre,
          "G00G40Z20"};
}

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The L at offset `u` on the right side in G90: start, corner, end.
std::vector<std::string> l_pass(const std::string& u, const std::string& xu) {
  return {"G01G42D1X0Y-" + u, "G01X" + xu + "Y-" + u, "G01X" + xu + "Y30"};
}

// The small circle cut at the depths `zs` with the offset radii `rs`: the
// approach at radius 14 (P23 2 and the cutter radius 2 outside), then per
// pass the depth, the compensated start and the two half circles.
std::vector<std::string> circle_passes(const std::vector<std::string>& zs,
                                       const std::vector<std::string>& rs) {
  std::vector<std::string> w = {"G00G40G90Z20", "G00X14Y0", "G00Z0"};
  for (std::size_t k = 0; k < zs.size(); ++k) {
    w.push_back("G01G40" + zs[k]);
    w.push_back("G01G42D1X" + rs[k] + "Y0");
    w.push_back("G03X-" + rs[k] + "Y0I0J0");
    w.push_back("G03X" + rs[k] + "Y0I0J0");
  }
  w.push_back("G00G40Z20");
  return w;
}

struct Case {
  const char* name;
  Params params;
  std::string contours;
  std::string before;  // repetition and dialog input after "Начать обработку"
  int x, y;            // pixel of the contour's start
  bool again;          // pattern 1: the choice goes on until cancelled
  std::vector<std::string> words;  // the blocks after the header, unnumbered
};

std::vector<Case> cases() {
  std::vector<Case> c;
  {
    // Kind 2, G90, no allowance: R0 to Z-4 in steps of 2, both passes at
    // offset 5; the approach at 7.
    Params p;
    c.push_back({"LShapeDepthStepsAbsolute", p, l_shape(), "", 320, 240, true,
                 join({{"G00G40G90Z20", "G00X0Y-7", "G00Z0", "G01G40Z-2"}, l_pass("5", "45"),
                       {"G01G40Z-4"}, l_pass("5", "45"), {"G00G40Z20"}})});
  }
  {
    // Kind 2, G91, allowance 1: the allowance shrinks by 1/2 per pass (0.5,
    // then 0); the approach at 2 + 5 + 1 = 8.  Every word is the increment
    // from the previous block's point (the first from 0, 0, 0).
    Params p;
    p.p1 = "G91";
    p.w = "W1";
    c.push_back({"LShapeDepthStepsIncrementalWithAllowance", p, l_shape(), "", 320, 240, true,
                 {"G00G40G91Z20", "G00X0Y-8", "G00Z-20", "G01G40Z-2", "G01G42D1X0Y2.5",
                  "G01X45.5Y0", "G01X0Y35.5", "G01G40Z-2", "G01G42D1X-45.5Y-35", "G01X45Y0",
                  "G01X0Y35", "G00G40Z24"}});
  }
  {
    // Kind 3, G90, allowance 3 in steps of 1 from R0 to Z-10 (V2): three
    // passes at Z -3, -6, -9 (10 / 3 rounded down) with the allowances 3, 2,
    // 1, then the final pass at Z-10 without allowance.  The approach lies
    // 2 + 5 + 3 = 10 beside the contour; the arc's end moves out along its
    // radius.
    Params p;
    p.kind = " 3";
    p.w = "W3";
    p.z = "Z-10";
    std::vector<std::string> w = {"G00G40G90Z20", "G00X0Y-10", "G00Z0"};
    const char* const zs[] = {"Z-3", "Z-6", "Z-9", "Z-10"};
    const char* const us[] = {"8", "7", "6", "5"};
    const char* const ends[] = {"38", "37", "36", "35"};
    for (int k = 0; k < 4; ++k) {
      w.push_back(std::string("G01G40") + zs[k]);
      w.push_back(std::string("G01G42D1X0Y-") + us[k]);
      w.push_back(std::string("G01X20Y-") + us[k]);
      w.push_back(std::string("G03X") + ends[k] + "Y10I20J10");
    }
    w.push_back("G00G40Z20");
    c.push_back({"LineArcAllowanceStepsAbsolute", p, line_arc(), "", 320, 240, true, w});
  }
  {
    // Kind 3, G91, no allowance: one loop pass takes the whole depth (Z-4,
    // never above the part), then the final pass at the same depth.  The
    // arc's centre is written relative to its start point.
    Params p;
    p.p1 = "G91";
    p.kind = " 3";
    c.push_back({"LineArcAllowanceStepsIncrementalWithoutAllowance", p, line_arc(), "", 320, 240,
                 true,
                 {"G00G40G91Z20", "G00X0Y-7", "G00Z-20", "G01G40Z-4", "G01G42D1X0Y2",
                  "G01X20Y0", "G03X15Y15I0J15", "G01G40Z0", "G01G42D1X-35Y-15", "G01X20Y0",
                  "G03X15Y15I0J15", "G00G40Z24"}});
  }
  {
    // Pattern 3: the grid text typed as Nx2 Ny2 Sx100 Sy50; the L cut once
    // at Z-2 in four copies, row by row.
    Params p;
    p.z = "Z-2";
    p.mark1 = " 32";
    p.mark2 = " 32";
    std::vector<std::vector<std::string>> parts;
    const char* const sx[] = {"0", "100", "0", "100"};
    const char* const ex[] = {"45", "145", "45", "145"};
    const char* const y7[] = {"-7", "-7", "43", "43"};
    const char* const y5[] = {"-5", "-5", "45", "45"};
    const char* const y30[] = {"30", "30", "80", "80"};
    for (int k = 0; k < 4; ++k)
      parts.push_back({std::string("G00G40") + (k == 0 ? "G90" : "") + "Z20",
                       std::string("G00X") + sx[k] + "Y" + y7[k], "G00Z0", "G01G40Z-2",
                       std::string("G01G42D1X") + sx[k] + "Y" + y5[k],
                       std::string("G01X") + ex[k] + "Y" + y5[k],
                       std::string("G01X") + ex[k] + "Y" + y30[k], "G00G40Z20"});
    c.push_back({"LShapeOverAGrid", p, l_shape(), retype("Nx2Ny2Sx100Sy50"), 320, 240, false,
                 join(parts)});
  }
  {
    // Pattern 2: four copies turned by 0, 90, 180 and 270 degrees about the
    // centre (50, 0) of the circle picked at its rim (50, 20), the arc's
    // centre with them.
    Params p;
    p.z = "Z-2";
    p.mark1 = " 32";
    p.mark2 = " 251";
    c.push_back({"LineArcAroundACircle", p, line_arc(),
                 wait_prompt("Левой кнопкой выделите круг вращения!") + click(370, 220) +
                     "sync\nkey Enter\nsync\n",
                 320, 240, false,
                 join({line_arc_copy("X0Y-7", "X0Y-5", "X20Y-5", "X35Y10", "I20J10", true),
                       line_arc_copy("X57Y-50", "X55Y-50", "X55Y-30", "X40Y-15", "I40J-30",
                                     false),
                       line_arc_copy("X100Y7", "X100Y5", "X80Y5", "X65Y-10", "I80J-10", false),
                       line_arc_copy("X43Y50", "X45Y50", "X45Y30", "X60Y15", "I60J30",
                                     false)})});
  }
  {
    // Kind 4: a cone of base radius 10 and flank angle 45 (the dialog's
    // offer " R10 A45 " accepted) over the circle, cutter 4, from Z0 to Z-4
    // in steps of 2: the offset grows by |Z| tan 45 per pass (radius 12,
    // 14, 16).
    Params p;
    p.d = "D4";
    p.kind = " 4";
    c.push_back({"SmallCircleCone", p, small_circle(), "sync\nkey Enter\nsync\n", 330, 240,
                 false, circle_passes({"Z0", "Z-2", "Z-4"}, {"12", "14", "16"})});
  }
  {
    // Kind 5: a sphere of radius 10 in angular steps of 40 degrees from the
    // equator down to Z-10: passes at 0 and -40 degrees (Z -6.428, offset
    // 10 - cos 40 * 10), then the final pass at Z-10, whose offset width is
    // held at twice the radius.
    Params p;
    p.d = "D4";
    p.z = "Z-10";
    p.kind = " 5";
    p.p22 = "A40";
    c.push_back({"SmallCircleSphere", p, small_circle(), "sync\nkey Enter\nsync\n", 330, 240,
                 false, circle_passes({"Z0", "Z-6.428", "Z-10"}, {"12", "14.34", "20"})});
  }
  return c;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ToolpathSession : public ::testing::TestWithParam<Case> {};

TEST_P(ToolpathSession, ProgramHoldsTheBlocksWorkedOutByHand) {
  const Case& c = GetParam();
  ToolpathJob job(c.params, c.contours);
  const ps::SessionResult r = job.run(machine(c.before, c.x, c.y, c.again));
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(job.read(kProgram), program(c.params.p1, numbered(c.words)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolpathSession, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// No copies around a circle (the angle step divides by the count) and a
// cancelled grid text: a message or nothing, and no block either way.
TEST(ToolpathSessionRefusals, ACountOfNoCopiesOrACancelledGridWritesNoBlock) {
  Params p;
  p.mark1 = " 32";
  p.mark2 = " 251";
  ToolpathJob job(p, line_arc());
  const std::string circle =
      menu(kMachining, 13) + cad::test::idle_prompt() + menu(kMachining, 12) +
      wait_prompt("Левой кнопкой выделите круг вращения!") + click(370, 220) + retype("n0") +
      wait_prompt("Ошибка задания числа повторений n! Нажмите клавишу") + "snap refused\n" +
      "key Enter\n" + cad::test::idle_prompt();
  // The grid: pattern 3 chosen in the menu, its text cancelled.
  const std::string grid = menu(kMachining, 10) + "mouse 420 217\nsync\n" +
                           cad::test::press("420 217", "left") + "sync\nsnap grid\nkey Esc\nsync\n" +
                           cad::test::idle_prompt();
  const ps::SessionResult r = job.run(circle + grid);
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "refused", 29).rfind("Ошибка задания числа повторений n!", 0), 0u);
  EXPECT_NE(ps::snap_row(r.dir, "grid", 27).find("Nx1 Ny1 Sx21.32 Sy15.2"), std::string::npos);
  EXPECT_NE(ps::snap_row(r.dir, "grid", 29).find("Уточните число повторений и шаги по осям X и Y"),
            std::string::npos);
  EXPECT_EQ(job.read(kProgram), program("G90", {}));
}

}  // namespace
