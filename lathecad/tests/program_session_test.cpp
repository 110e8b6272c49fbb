// The turning editor's program writing as the operator uses it, through
// scripted sessions of the real editor: a contour machined from the
// "обработка" menu, a drilling dialog of the "сверли" menu, a new program
// and the program saved into the store.  The start view is 1000 units wide
// (1.5625 units a pixel), the origin at pixel (600, 40).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../millcad/tests/geometry_session.h"
#include "plat/session_run.h"

namespace lathe::test {
namespace {

namespace ps = plat::support;
using cad::test::menu;
using cad::test::zones;

constexpr int kFile = 18, kContour = 280, kDrilling = 350, kMachining = 420;

struct LatheJob {
  std::string root = ps::make_temp_dir();

  LatheJob() {
    std::filesystem::create_directories(root + "/kalniro/saprtok");
    // P9 allowance 1, P10 depth per pass 2; the machining menu as a fresh
    // file leaves it (rough, inner, longitudinal).
    const char* const params[29] = {"G90", "G94", "M40", "M3",  "S500", "F100", "T1", "L100",
                                    "X1",  "X2",  "da",  "R2",  "Z-30", "V-5",  "Q5", "P0.5",
                                    "G33", "K1.5", "Hne", "M20", "L10", "M22", "S100", "G97",
                                    "A60", "",    "",    "",    ""};
    std::string text;
    for (const char* p : params) text += std::string(p) + "\r\n";
    write("kalniro/saprtok/tekpar.dat", text);
    write("kalniro/saprtok/saprbuf.dat",
          zones({" 1", " 0", " 0", " 0", " 600", " 1", " 1", " 0", " 0", " 40", " 0", " 0",
                 " 0", " 0", " 0"}));
    // The cone from (Z 0, X 10) to (Z -40, X 20).
    write("kalniro/saprtok/kontbuf.dat",
          zones({" 0", " 0", " 10", " 0"}) + zones({" 1", "-40", " 20", " 0"}));
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
  std::string program() const { return read("kalniro/saprtok/program.dat"); }
  ps::SessionResult run(const std::string& script) const {
    return ps::run_session("lathecad", "sync\n" + script + "sync\nend\n", root, {}, 60);
  }
};

std::string prompt(const char* text) { return std::string("wait_text 29 1 \"") + text + "\"\n"; }
std::string idle() { return prompt("Выбирите нужную опцию меню!"); }

// Outer roughing along Z of the cone from (Z 0, X 10) to (Z -40, X 20)
// with the allowance 1 and the depth per pass 2.  The program had no
// numbered block, so the blocks begin at the step, N2 (they began at N0
// before, where the lathe would end its run at once).
const std::string kConeRoughing =
    "N2G0Z0X42\r\n"
    "N4G1Z0X40\r\nN6G1Z-40X40\r\nN8G1Z-40X42\r\nN10G0Z0X42\r\nN12G1Z0X40\r\n"
    "N14G1Z0X36\r\nN16G1Z-32X36\r\nN18G1Z-32X40\r\nN20G0Z0X40\r\nN22G1Z0X36\r\n"
    "N24G1Z0X32\r\nN26G1Z-24X32\r\nN28G1Z-24X36\r\nN30G0Z0X36\r\nN32G1Z0X32\r\n"
    "N34G1Z0X28\r\nN36G1Z-16X28\r\nN38G1Z-16X32\r\nN40G0Z0X32\r\nN42G1Z0X28\r\n"
    "N44G1Z0X24\r\nN46G1Z-8X24\r\nN48G1Z-8X28\r\nN50G0Z0X28\r\nN52G1Z0X24\r\n"
    "N54G1Z0X20\r\nN56G1Z0X20\r\nN58G1Z0X24\r\nN60G0Z0X24\r\nN62G1Z0X20\r\n"
    "N64G1Z0X20\r\nN66G1Z0X20\r\nN68G1Z0X20\r\nN70G0Z0X20\r\nN72G1Z0X20\r\n";

TEST(ProgramSession, AContourMachinedFromTheMenu) {
  LatheJob job;
  const auto r = job.run(
      // Outer, then start: the contour whose start lies under pixel (600, 46).
      menu(kMachining, 0) + "sync\n" + menu(kMachining, 11) +
      prompt("Левой кнопкой выбирите начало нужного контура!") + cad::test::click(600, 46) +
      prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n" + idle() +
      // "Выход в ДОС" saves the table.
      menu(kFile, 3));
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(job.program(), kConeRoughing);
  // The menu's state goes into P26..P28 with the next save of the table.
  const std::string params = job.read("kalniro/saprtok/tekpar.dat");
  EXPECT_NE(params.find("\r\n 2\r\n 41\r\n 251\r\n"), std::string::npos) << params;
}

TEST(ProgramSession, NewProgramThenDrillingThenSavedIntoTheStore) {
  LatheJob job;
  const auto r = job.run(
      // "Удалить программу": the head, the next block N6.
      menu(kMachining, 13) + idle() +
      // Drilling with the offered text.
      menu(kDrilling, 0) + prompt("Уточните началоR") + "sync\nkey Enter\n" + idle() +
      // Saved as "part1".
      menu(kFile, 1) + "sync\ntype \"part1\"\nkey Enter\n" + idle());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  // Seven pecks from R2 towards Z-30 in steps of 5, back to Q5 after each.
  std::string pecks;
  int n = 10;
  for (const char* block : {"G0Z3", "G1Z-3", "G0Z5", "G0Z-2", "G1Z-8", "G0Z5", "G0Z-7",
                            "G1Z-13", "G0Z5", "G0Z-12", "G1Z-18", "G0Z5", "G0Z-17", "G1Z-23",
                            "G0Z5", "G0Z-22", "G1Z-28", "G0Z5", "G0Z-27", "G1Z-30", "G0Z5"}) {
    pecks += "N" + std::to_string(n) + block + "X0\r\n";
    n += 2;
  }
  const std::string want = "%\r\nN4G90G94M40M3S500F100\r\n"
                           // to Q at the current X (the contour's end,
                           // drawn last at the start), then to the axis
                           "N6G0Z5X40\r\nN8G0Z5X0\r\n" +
                           pecks + "N" + std::to_string(n) + "M5M2\r\n";
  EXPECT_EQ(job.program(), want);
  EXPECT_EQ(job.read("sklad/part1.sot"), want);
  const std::string params = job.read("kalniro/saprtok/tekpar.dat");
  EXPECT_NE(params.find("T1\r\nL100\r\n"), std::string::npos) << params;
  EXPECT_NE(params.find("\r\nR2\r\nZ-30\r\nV-5\r\nQ5\r\nP0.5\r\n"), std::string::npos) << params;
}

// The step movement of the "сверли" menu: a typed point accepted as
// offered, a rapid point, then Esc in the coordinate field ends it.
TEST(ProgramSession, StepMovementWritesG1AndG0BlocksOfCutValues) {
  LatheJob job;
  const auto r = job.run(
      menu(kDrilling, 2) + prompt("Выбирите следующую точку перемещения!") +
      // Pixel (536, 59): Z -100, X 29.6875, written as X 2 x 29.687.
      cad::test::click(536, 59) + prompt("Уточните координаты точки!") + "sync\nkey Enter\n" +
      prompt("Выбирите следующую точку перемещения!") + "snap feed\n" +
      // Key 0: rapid; pixel (600, 72): Z 0, X 50.
      "key 0\nsync\n" + "snap rapid\n" + cad::test::click(600, 72) +
      prompt("Уточните координаты точки!") + "sync\nkey Enter\n" +
      prompt("Выбирите следующую точку перемещения!") +
      // Esc in the field ends the step movement.
      cad::test::click(560, 100) + prompt("Уточните координаты точки!") + "sync\nkey Esc\n" +
      idle());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  // From N2, the step: no work file, no numbered block (N0 before, which
  // ends the lathe's run).
  EXPECT_EQ(job.program(), "N2G1Z-100X59.374\r\nN4G0Z0X100\r\n");
  EXPECT_EQ(ps::snap_row(r.dir, "feed", 28).substr(0, 3), " G1");
  EXPECT_EQ(ps::snap_row(r.dir, "rapid", 28).substr(0, 3), " G0");
}

// The whole road: two points of the drawing joined into a contour with
// the contour menu, then machined from the machining menu (outer roughing
// along Z).
TEST(ProgramSession, AContourDrawnThenMachined) {
  LatheJob job;
  // Points (Z 0, X 10) and (Z -40, X 20); no contour yet.
  job.write("kalniro/saprtok/saprbuf.dat",
            zones({" 1", " 0", " 0", " 0", " 600", " 1", " 1", " 0", " 0", " 40", " 0", " 0",
                   " 0", " 0", " 0"}) +
                zones({" 0", " 0", " 0", " 10", " 0"}) + zones({" 0", " 0", "-40", " 20", " 0"}));
  job.write("kalniro/saprtok/kontbuf.dat", "");
  const auto r = job.run(
      // "контур", "Нарисовать": the start near pixel (600, 46), a line to the
      // point under (574, 53), the right button ends it.
      menu(kContour, 0) + "sync\n" + cad::test::click(600, 46) + "sync\n" +
      cad::test::click(574, 53) + "sync\n" + cad::test::click(400, 300, "right") + idle() +
      menu(kMachining, 0) + "sync\n" + menu(kMachining, 11) +
      prompt("Левой кнопкой выбирите начало нужного контура!") + cad::test::click(600, 46) +
      prompt("Обработать_ENTER  Отмена_ESC") + "key Enter\n" + idle());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(job.read("kalniro/saprtok/kontbuf.dat"),
            zones({" 0", " 0", " 10", " 0"}) + zones({" 1", "-40", " 20", " 0"}));
  EXPECT_EQ(job.program(), kConeRoughing);
}

// A contour of more than 2499 elements is refused when it is chosen for
// machining; nothing is written.
TEST(ProgramSession, ATooLongContourWritesNothing) {
  std::string contour = zones({" 0", " 0", " 10", " 0"});
  for (int k = 1; k <= 2500; ++k) contour += zones({" 1", "-1", " 10", " 0"});
  LatheJob job;
  job.write("kalniro/saprtok/kontbuf.dat", contour);
  const auto r = job.run(menu(kMachining, 11) +
                         prompt("Левой кнопкой выбирите начало нужного контура!") +
                         cad::test::click(600, 46) +
                         "wait_text 29 1 \"Контур\"\nsnap refused\nkey Space\n" + idle());
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_NE(ps::snap_row(r.dir, "refused", 29).find("Нажмите клавишу"), std::string::npos)
      << ps::snap_row(r.dir, "refused", 29);
  EXPECT_EQ(job.program(), "");
}

}  // namespace
}  // namespace lathe::test
