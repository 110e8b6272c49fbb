// The turning editor as the operator sees it, through scripted sessions of
// the real programs: started from the launcher, its frame and view, the
// panel's hints and an edit saved and read back at the next start, the
// menus' boxes, the new form's files and the hand-over to the virtual
// lathe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "lathe_session.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

const char* const kParams = "kalniro/saprtok/tekpar.dat";
const char* const kDrawing = "kalniro/saprtok/saprbuf.dat";
const char* const kContours = "kalniro/saprtok/kontbuf.dat";
const char* const kProgram = "kalniro/saprtok/program.dat";

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Columns first..first+n-1 of a snapshot row, as UTF-8.
std::string cols(const ps::SessionResult& r, std::string_view snap, int row, int first, int n) {
  const std::string grid = ps::snap_grid(r.dir, snap);
  const auto at = static_cast<std::size_t>((row - 1) * 80 + first - 1);
  if (grid.size() < at + static_cast<std::size_t>(n)) return {};
  return plat::to_utf8(grid.substr(at, static_cast<std::size_t>(n)));
}

using lathe::test::menu_item;

const std::vector<std::string>& table() {
  static const std::vector<std::string> t = {
      "G90", "G94", "M40", "M3",  "S500", "F100", "T1",  "Z200", "X1.5", "X2",
      "da",  "R2",  "Z-30", "V5", "Q5",   "P1",   "G33", "F2",   "Hne",  "M20",
      "L",   "M29", "V100", "G97", "A60", "2",    "41",  "251",  "0"};
  return t;
}

std::string lines_of(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += t + "\r\n";
  return s;
}

struct LatheJob {
  std::string root = ps::make_temp_dir();

  LatheJob() {
    std::filesystem::create_directories(root + "/kalniro/saprtok");
    write(kParams, lines_of(table()));
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
  ps::SessionResult run(const std::string& script) const {
    const ps::SessionResult r = ps::run_session("lathecad", "sync\n" + script + "sync\nend\n", root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
};

TEST(LatheSession, LauncherStartsTheTurningEditorWithItsFrame) {
  const std::string root = ps::make_temp_dir();
  const ps::SessionResult r = ps::run_session(
      "cncmenu",
      "sync\nmouse 300 40\nsync\nclick 300 40\nwait_program lathecad\nmouse 536 59\nsync\n"
      "snap editor\nend\n",
      root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("cncmenu c:\\kalniro\\saprtok\\lathecad.exe"),
            std::string::npos);
  EXPECT_EQ(ps::snap_row(r.dir, "editor", 1),
            " файл    точка   линия   круг    контур   сверли   обработка   редактор         ");
  EXPECT_TRUE(starts_with(ps::snap_row(r.dir, "editor", 28), " G1 "));
  EXPECT_TRUE(starts_with(ps::snap_row(r.dir, "editor", 29), "Выбирите нужную опцию меню!"));
  // The pointer on the world point Z -100, X 30 of the start view.
  EXPECT_EQ(ps::snap_row(r.dir, "editor", 30).substr(54),
            "Z -100.000   X   29.687   ");
  // The axes cross at the origin pixel (600, 40), X growing downward.
  const ps::SnapImage img = ps::snap_image(r.dir, "editor");
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.at(100, 40), img.at(600, 300));   // both axis lines, colour 13
  EXPECT_NE(img.at(100, 40), img.at(100, 41));
}

TEST(LatheSession, PanelShowsItsHintsAndKeepsAnEditAcrossAStart) {
  const LatheJob job;
  // Row 7 holds P5; a click on it edits the row in place, the cursor on
  // its third cell: Backspace takes the "5" and "8" goes in its place.
  const ps::SessionResult r = job.run(
      "mouse 10 100\nsync\nsnap hint\nmouse 10 420\nsync\nsnap last\nmouse 10 100\nsync\n"
      "click 10 100\nsync\n"
      "key Backspace\ntype \"8\\n\"\nsync\nsnap edited\n");
  EXPECT_EQ(cols(r, "hint", 7, 1, 36), "S500    5.Обороты шпинделя S об\\мин ");
  EXPECT_EQ(cols(r, "last", 27, 1, 62),
            "A60     25.Угол кромки резца для соответствующего типа резьбы ");
  std::vector<std::string> want = table();
  want[4] = "S800";
  EXPECT_EQ(job.read(kParams), lines_of(want));
  EXPECT_TRUE(starts_with(ps::snap_row(r.dir, "edited", 7), "S800 "));

  // The next start shows the saved value; below row 27 nothing reacts.
  const ps::SessionResult again = job.run("mouse 10 432\nsync\nclick 10 432\nsync\nsnap panel\n");
  EXPECT_TRUE(starts_with(ps::snap_row(again.dir, "panel", 7), "S800 "));
  EXPECT_TRUE(starts_with(ps::snap_row(again.dir, "panel", 28), " G1 "));
  EXPECT_EQ(job.read(kParams), lines_of(want));
}

TEST(LatheSession, MenusOpenTheirBoxesByTheTitleRanges) {
  const LatheJob job;
  const ps::SessionResult r = job.run(
      "mouse 20 10\nsync\nsnap file\nmouse 200 300\nsync\nmouse 210 10\nsync\nsnap circle\n"
      "mouse 200 300\nsync\nmouse 270 10\nsync\nsnap contour\nmouse 200 300\nsync\n"
      "mouse 520 10\nsync\nsnap editor\nmouse 200 300\nsync\nmouse 460 10\nsync\nsnap gap\n");
  const auto at = [&](const char* snap, int row, int col, int n) {
    return cols(r, snap, row, col, n);
  };
  EXPECT_EQ(at("file", 2, 2, 21), " Создать новую форму ");
  EXPECT_EQ(at("file", 3, 2, 21), " Сохранить ISO как...");
  EXPECT_EQ(at("file", 4, 2, 23), " Виртуальный станок ЧПУ");
  EXPECT_EQ(at("file", 5, 2, 12), " Выход в ДОС");
  EXPECT_EQ(at("file", 6, 9, 20), std::string(20, ' '));  // four items only
  EXPECT_EQ(at("circle", 2, 26, 14), "Центр и радиус");
  EXPECT_EQ(at("circle", 5, 26, 9), "Три точки");
  EXPECT_EQ(at("contour", 2, 34, 10), "Нарисовать");
  EXPECT_EQ(at("contour", 6, 34, 12), "Перерисовать");
  EXPECT_EQ(at("contour", 7, 34, 12), std::string(12, ' '));  // no DXF curve
  EXPECT_EQ(at("editor", 2, 64, 13), "ISO-программа");
  EXPECT_EQ(at("editor", 3, 64, 5), "Формы");
  EXPECT_EQ(at("editor", 7, 64, 7), "Справка");
  EXPECT_EQ(at("editor", 8, 64, 7), std::string(7, ' '));
  // x 449..470 is past the machining title's range: no box.
  EXPECT_EQ(at("gap", 2, 9, 72), std::string(72, ' '));
}

TEST(LatheSession, NewFormWritesItsFilesAndANewProgram) {
  const LatheJob job;
  job.write(kDrawing, "garbage 1 2 3\r\n");
  job.write(kContours, " 0 ,-10 , 5 , 0\r\n 1 ,-20 , 5 , 0\r\n");
  job.write(kProgram, "%\r\nN4old\r\n");
  // "n" asks again for nothing; "y" makes the new form.
  const ps::SessionResult r = job.run(menu_item(20, 0) + "type \"n\"\nsync\n" + menu_item(20, 0) +
                                      "type \"y\"\nsync\ntype \"k\"\nsync\ntype \"G0X5\\n\"\n"
                                      "sync\nsnap done\n");
  EXPECT_EQ(job.read(kDrawing),
            " 1             0             0             0             600           1"
            "             1             0             0             40            0"
            "             0             0             0             0 \r\n");
  EXPECT_EQ(job.read(kContours), "");
  // The head, then the free block numbered after it.
  EXPECT_EQ(job.read(kProgram), "%\r\nN4G90G94M40M3S500F100\r\nN6G0X5\r\n");
}

TEST(LatheSession, VirtualLatheSavesTheParametersAndStartsInPlace) {
  const LatheJob job;
  std::filesystem::remove(job.root + "/" + kParams);
  const ps::SessionResult r = job.run(menu_item(20, 2));
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("lathecad c:\\kalniro\\sapr\\lathecnc.exe"),
            std::string::npos)
      << ps::read_log(r.dir, "exec.log");
  // Saved before the start: 29 lines (empty texts, the file was missing).
  EXPECT_EQ(job.read(kParams), std::string(29 * 2, ' ').replace(0, 58, lines_of(std::vector<std::string>(29))));
}

}  // namespace
