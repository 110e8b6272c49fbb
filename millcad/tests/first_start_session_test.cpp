// The first start in a new DOS root, as a newcomer meets it: the editor
// finds a parameter table that machines at once and a program with its
// head, so that the first generation from a drawn contour writes a whole
// program; the sample drawing of the DXF listing imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace cad::test {
namespace {

namespace ps = plat::support;

constexpr int kContour = 280, kMachining = 420, kFile = 20;
const char* const kIdle = "wait_text 29 3 \"бирите нужную опцию меню!\" 20000\n";

struct FirstStart {
  // A root that does not exist yet: the editor makes it.
  std::string root = ps::make_temp_dir() + "/fresh";
  ps::SessionResult run(const std::string& script) const {
    return ps::run_session("millcad", std::string("sync\n") + kIdle + script + "sync\nend\n", root, {}, 60);
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
};

TEST(FirstStart, GenerationFromADrawnContourWritesAProgramWithItsHead) {
  FirstStart fresh;
  // With the sample table's view of 640 units the origin is pixel
  // (320, 240): the corners of a square of 100 about it as points, a
  // contour through them (the right button ends it); the contour is chosen
  // at its start, Enter machines it, the right button ends the choosing.
  std::string s = point_item(0);
  for (const char* at : {"270 290", "370 290", "370 190", "270 190"}) {
    const int x = std::stoi(at) - 320, y = 240 - std::stoi(std::string(at).substr(4));
    s += press(at, "left") + enter("X" + std::to_string(x) + " Y" + std::to_string(y));
  }
  s += leave() + menu(kContour, 0);
  for (const char* at : {"270 290", "370 290", "370 190", "270 190", "270 290"})
    s += press(at, "left");
  s += press("600 400", "right") + kIdle + menu(kMachining, 12);
  s += "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\" 20000\n" +
       press("270 290", "left");
  s += "wait_text 29 1 \"Обработать_ENTER  Отмена_ESC\" 20000\nkey Enter\n";
  s += "wait_text 29 1 \"Левой кнопкой выбирите начало нужного контура!\" 20000\n" +
       press("600 400", "right") + kIdle;
  const ps::SessionResult r = fresh.run(s);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string program = fresh.read("kalniro/saprfrez/program.dat");
  const std::string head = "%1\r\nN2G90G17G54M3S1000F200\r\n";
  ASSERT_TRUE(starts_with(program, head)) << program;
  // Passes from R2 down to Z-10 in steps of 2, round the square with the
  // cutter of diameter 10 on the left (G42).  The square is closed and
  // starts at its corner (-50, -50): every pass begins and ends at that
  // corner's offset point (-55, -55).
  EXPECT_NE(program.find("G01G40Z-10\r\n"), std::string::npos) << program;
  EXPECT_NE(program.find("G01G42D1X-55Y-55\r\n"), std::string::npos) << program;
  EXPECT_EQ(program.find("X-50Y-55"), std::string::npos) << program;
  EXPECT_NE(program.find("G01X55Y55\r\n"), std::string::npos) << program;
}

TEST(FirstStart, SampleDrawingImports) {
  FirstStart fresh;
  EXPECT_EQ(fresh.run("").status, 0);  // the first start lays the files out
  // The new form's drawing: the axes about pixel (320, 240).
  const std::string before = fresh.read("kalniro/saprfrez/saprbuf.dat");
  ASSERT_EQ(before, new_drawing());
  ASSERT_EQ(fresh.read("kalniro/DXF/prome.doc"), "sample.dxf\r\n");
  // " Открыть AUTOCAD.dxf", the listing's first name.
  const ps::SessionResult r =
      fresh.run(menu(kFile, 1) + "sync\nmouse 50 8\nsync\nclick 50 8 left\nsync\n" + kIdle);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string drawing = fresh.read("kalniro/saprfrez/saprbuf.dat");
  ASSERT_TRUE(starts_with(drawing, before));
  const std::string added = drawing.substr(before.size());
  // The circle of radius 15 about the origin, and the rectangle's sides.
  EXPECT_NE(added.find(zones({" 2", " 0", " 0", " 0", " 15"})), std::string::npos) << added;
  EXPECT_NE(added.find(zones({" 5", "-60", "-40", " 60", "-40"})), std::string::npos) << added;
  EXPECT_NE(added.find(zones({" 5", " 60", " 40", "-60", " 40"})), std::string::npos) << added;
}

// The program laid out on the first start is the head the editor itself
// writes for the sample table (" Удалить программу").
TEST(FirstStart, SampleProgramIsTheEditorsOwnHead) {
  FirstStart fresh;
  ASSERT_EQ(fresh.run("").status, 0);
  const std::string laid_out = fresh.read("kalniro/saprfrez/program.dat");
  ASSERT_FALSE(laid_out.empty());
  std::filesystem::remove(fresh.root + "/kalniro/saprfrez/program.dat");
  ASSERT_EQ(fresh.run(menu(kMachining, 13) + kIdle).status, 0);
  EXPECT_EQ(fresh.read("kalniro/saprfrez/program.dat"), laid_out);
}

// A root that exists already gets no sample work files: only a first start
// lays them out, so that what the operator deleted stays deleted.
TEST(FirstStart, AnExistingRootGetsNoSamples) {
  const std::string root = ps::make_temp_dir();
  const ps::SessionResult r = ps::run_session("millcad", "sync\nend\n", root);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(root + "/kalniro/saprfrez/tekpar.dat"));
  EXPECT_FALSE(std::filesystem::exists(root + "/kalniro/DXF/prome.doc"));
  EXPECT_TRUE(std::filesystem::exists(root + "/kalniro/sapr/klavish.dat"));  // help, as ever
}

}  // namespace
}  // namespace cad::test
