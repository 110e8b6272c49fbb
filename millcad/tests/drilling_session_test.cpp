// The "сверли" menu as the operator uses it, through scripted sessions of
// the real editor: a drilling cycle on two picked points, holes spaced on a
// circle of the drawing, and a manual path of rapid and feed moves.  The
// view is 640 units wide (one unit per pixel, origin at pixel (320, 240));
// the program work file is compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry_session.h"

namespace cad::test {
namespace {

namespace ps = plat::support;

constexpr int kDrilling = 350;  // "сверли": x 325-378

// Points (10, 20) and (50, 40), a circle of radius 20 around (100, 50).
std::string drilling_drawing() {
  return new_drawing() + zones({" 0", " 0", " 10", " 20", " 0"}) +
         zones({" 0", " 0", " 50", " 40", " 0"}) + zones({" 2", " 0", " 100", " 50", " 20"});
}

struct DrillJob : EditorJob {
  DrillJob() { write("kalniro/saprfrez/saprbuf.dat", drilling_drawing()); }
  std::string program() const { return read("kalniro/saprfrez/program.dat"); }
};

// A right click held until the program has seen it and then let go (also
// when the program, asking for a key, reads the mouse no more).
std::string right_click(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "mouse " + at + "\nsync\nclick " + at + " right\nsync\n";
}

std::string prompt(const char* text) { return std::string("wait_text 29 1 \"") + text + "\"\n"; }

const char* const kNextPoint = "Выбирите следующую точку перемещения!";
const char* const kCycleBlock = "N0G83Z-10V2R2Q20P0G43D1T1\r\n";

TEST(DrillingSession, CycleOnTwoPickedPoints) {
  DrillJob job;
  const auto r = job.run(
      menu(kDrilling, 0) + prompt("Уточните кадр цикла G81-G89") + "sync\nkey Enter\n" +
      prompt(kNextPoint) +
      // The point (10, 20), accepted.
      right_click(330, 220) + prompt("Отмена_ESC    Протащить фрезу_ENTER") + "snap picked\n" +
      "key Enter\n" + prompt(kNextPoint) +
      // The point (50, 40), accepted; then offered again and refused.
      right_click(370, 200) + prompt("Отмена_ESC") + "key Enter\n" + prompt(kNextPoint) +
      right_click(370, 200) + prompt("Отмена_ESC") + "key Esc\n" + prompt(kNextPoint) +
      // Nothing near: no block.
      right_click(500, 400) + "key Esc\n" + idle_prompt());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "picked", 30).substr(0, 16), "  Toc X10 Y20   ");
  EXPECT_EQ(job.program(),
            std::string(kCycleBlock) + "N2G90X10Y20\r\nN4X50Y40\r\nN6G80G46\r\n");
}

struct CircleCase {
  const char* name;
  const char* circle_text;  // nullptr: the offered " G74 A4 B45" accepted
  std::string blocks;       // after the cycle block; "" nothing written
};

TEST(DrillingSession, HolesOnAPickedCircle) {
  const std::vector<CircleCase> cases = {
      {"offered text: one G74 block", nullptr, "N2G74A4B45\r\nN4G80G46\r\n"},
      {"no G74 form: a G00 block per hole", "A4B45",
       "N2G00G90X114.142Y64.142\r\nN4G00X85.858Y64.142\r\nN6G00X85.858Y35.858\r\n"
       "N8G00X114.142Y35.858\r\nN10G80G46\r\n"},
      {"seven holes 51 degrees apart", "A7B0",
       "N2G00G90X120Y50\r\nN4G00X112.586Y65.543\r\nN6G00X95.842Y69.563\r\nN8G00X82.18Y59.08\r\n"
       "N10G00X81.729Y41.865\r\nN12G00X94.824Y30.682\r\nN14G00X111.756Y33.82\r\n"
       "N16G80G46\r\n"},
      {"a fractional count is rounded, halves to even", "A2.5B90",
       "N2G00G90X100Y70\r\nN4G00X100Y30\r\nN6G80G46\r\n"},
      {"no holes: refused", "G74A0B45", ""},
  };
  for (const CircleCase& c : cases) {
    DrillJob job;
    std::string script = menu(kDrilling, 1) +
                         prompt("Выбирите известный круг нажатием левой кнопки") +
                         click(440, 190) +  // the rim at (120, 50)
                         prompt("Уточните режим глубокого сверления (расточки)") +
                         "sync\nkey Enter\n" + prompt("Уточните G74, число отверстий");
    script += c.circle_text == nullptr ? accept() : enter(c.circle_text);
    if (c.blocks.empty())
      script += prompt("Число отверстий А должно быть от 1 до 360!") + "key Enter\n";
    const auto r = job.run(script + idle_prompt());
    ASSERT_EQ(r.status, 0) << c.name << ps::read_log(r.dir, "session.log");
    EXPECT_EQ(job.program(), c.blocks.empty() ? "" : kCycleBlock + c.blocks) << c.name;
  }
}

TEST(DrillingSession, EscapeInTheCycleFieldWritesNothing) {
  DrillJob job;
  const auto r = job.run(menu(kDrilling, 1) + prompt("Выбирите известный круг") +
                         click(440, 190) + prompt("Уточните режим глубокого") + "sync\nkey Esc\n" +
                         idle_prompt());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(job.program(), "");
}

TEST(DrillingSession, ManualPathOfRapidAndFeedMoves) {
  DrillJob job;
  const std::string coordinates = prompt("Уточните координаты точки!");
  const auto r = job.run(
      menu(kDrilling, 2) + prompt(kNextPoint) + "sync\nsnap feed\n" +
      // A typed point at the pointer (10, 20), by feed.
      click(330, 220) + coordinates + accept() + prompt(kNextPoint) +
      // Rapid: a typed point (50, 40).
      "key \"0\"\nsync\nsnap rapid\n" + click(400, 300) + coordinates + enter("X50 Y40") +
      prompt(kNextPoint) +
      // Esc in the coordinate field: nothing for that point.
      click(400, 300) + coordinates + "sync\nkey Esc\n" + prompt(kNextPoint) +
      // Other keys change nothing; feed again to the picked point (10, 20).
      "key \"x\"\nkey \"2\"\nkey \"1\"\nsync\nsnap feed_again\n" + right_click(330, 220) +
      prompt("Отмена_ESC    Протащить фрезу_ENTER") + "key Enter\n" + prompt(kNextPoint) +
      "key Esc\n" + idle_prompt());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "feed", 28).substr(1, 3), "G01");
  EXPECT_EQ(ps::snap_row(r.dir, "rapid", 28).substr(1, 3), "G00");
  EXPECT_EQ(ps::snap_row(r.dir, "feed_again", 28).substr(1, 3), "G01");
  EXPECT_EQ(job.program(), "N0G01G90X10Y20\r\nN2G00X50Y40\r\nN4G01X10Y20\r\n");
}

}  // namespace
}  // namespace cad::test
