// The cutting editor's start-up, process menu, letter keys and file menu as
// the operator uses them, through scripted sessions of the real editor;
// the work files are compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cut_session.h"

namespace {

using namespace cutcad::test;

void expect_ran(const ps::SessionResult& r) {
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
}

TEST(CutMenusSession, StartShowsTheFrameWithTheProcessTitleAndThePanel) {
  CutJob job;
  const ps::SessionResult r = job.run("snap start\n");
  expect_ran(r);
  EXPECT_EQ(ps::snap_row(r.dir, "start", 1),
            " файл    точка   линия   круг    контур   процесс  обработка   редактор         ");
  EXPECT_EQ(cells(r, "start", 3, 1, 4), "G90 ");
  EXPECT_EQ(cells(r, "start", 13, 1, 3), "D2 ");
}

// The process menu by hover: each press stores the process into P22 and
// saves the file; the menu stays with the new mark until the pointer leaves.
TEST(CutMenusSession, ChoosingPressingRewritesP22AndTheMenuStaysWithItsMark) {
  CutJob job;
  const ps::SessionResult r =
      job.run("mouse 340 10\nsync\nsnap opened\n" + item(kProcess, 2) + "snap chosen\n" +
              "mouse 340 300\nsync\nsnap closed\n");
  expect_ran(r);
  EXPECT_EQ(cells(r, "opened", 2, 42, 22), "√ ГазПлазЛазерРезание ");
  EXPECT_EQ(cells(r, "opened", 3, 42, 22), "  Cверление(расточка) ");
  EXPECT_EQ(cells(r, "opened", 4, 42, 14), "  Прессование ");
  EXPECT_EQ(cells(r, "chosen", 2, 42, 2), "  ");
  EXPECT_EQ(cells(r, "chosen", 4, 42, 14), "√ Прессование ");
  EXPECT_EQ(cells(r, "closed", 4, 42, 14), std::string(14, ' '));
  std::vector<std::string> saved = cutting_table();
  saved[21] = "P 2";
  // The file saved by the menu holds the other lines as they were read.
  for (int k = 25; k < 29; ++k) saved[static_cast<std::size_t>(k)].erase(0, 1);
  EXPECT_EQ(job.read(kParams), lines_of(saved));
}

TEST(CutMenusSession, AProcessNumberOutsideTheMenuShowsNoMark) {
  std::vector<std::string> params = cutting_table();
  params[21] = "P7";
  CutJob job(params);
  const ps::SessionResult r = job.run("mouse 340 10\nsync\nsnap opened\nmouse 340 300\nsync\n");
  expect_ran(r);
  for (int row = 2; row <= 4; ++row)
    EXPECT_EQ(cells(r, "opened", row, 42, 2), "  ") << row;
  EXPECT_EQ(job.read(kParams), lines_of(params));
}

// "p" and "q" both edit the safe height P15; "T", "w", "l" and "g" are
// no keys of the cutting editor.
TEST(CutMenusSession, LetterKeysEditTheirParametersAndTheOthersDoNothing) {
  CutJob job;
  const ps::SessionResult r = job.run(
      "mouse 300 300\nsync\n"
      "key \"T\"\nkey \"w\"\nkey \"l\"\nkey \"g\"\nsync\nsnap nothing\n"
      "key \"p\"\nsync\nsnap p\ntype \"5\"\nkey Enter\nsync\n"
      "key \"q\"\nsync\ntype \"1\"\nkey Enter\nsync\n"
      "key \"F\"\nsync\ntype \"0\"\nkey Enter\nsync\n"
      "key \"t\"\nsync\nkey Esc\nsync\n" + idle_prompt());
  expect_ran(r);
  EXPECT_EQ(cells(r, "nothing", 27, 7, 6), std::string(6, ' '));
  EXPECT_EQ(cells(r, "p", 27, 8, 3), "Q20");
  std::vector<std::string> saved = cutting_table();
  saved[14] = "Q2051";
  saved[5] = "F2000";
  for (int k = 25; k < 29; ++k) saved[static_cast<std::size_t>(k)].erase(0, 1);
  EXPECT_EQ(job.read(kParams), lines_of(saved));
}

// Pointing at a panel row shows the cutting hint of its parameter in a box
// from x 52, 9 pixels a character, over the row; pointing away takes it off.
TEST(CutMenusSession, APanelRowShowsItsCuttingHintWhilePointedAt) {
  CutJob job;
  const ps::SessionResult r =
      job.run("mouse 10 200\nsync\nsnap hint\nmouse 300 300\nsync\nsnap away\n");
  expect_ran(r);
  const std::string hint = "11.Ширина реза (диаметр луча) ";
  EXPECT_EQ(cells(r, "hint", 13, 9, 30), hint);
  EXPECT_NE(cells(r, "away", 13, 9, 30), hint);
  // The box's dark bottom edge on y 13 * 16 - 18 + 18 ends at x 52 + 9 * 30.
  const ps::SnapImage img = ps::snap_image(r.dir, "hint");
  ASSERT_TRUE(img.ok());
  const int right = 52 + 9 * 30, bottom = 13 * 16;
  EXPECT_EQ(img.at(right, bottom), img.at(60, bottom));
  EXPECT_NE(img.at(right + 1, bottom), img.at(right, bottom));
}

TEST(CutMenusSession, NewFormPutsTheOriginNearTheLowerLeftCorner) {
  CutJob job;
  job.write(kContours, zones({" 0", " 10", " 10", " 0"}));
  const ps::SessionResult r =
      job.run(menu(kFile, 0) + "wait_text 29 1 \"Вы хотите удалить ВСЕ\"\nkey \"y\"\n" +
              idle_prompt() + "snap form\n");
  expect_ran(r);
  EXPECT_EQ(job.read(kDrawing), zones({" 1", " 0", " 0", " 0", " 70", " 1", " 1", " 0", " 0",
                                       " 430", " 0", " 0", " 0", " 0", " 0"}));
  EXPECT_EQ(job.read(kContours), "");
  EXPECT_EQ(job.read(kProgram), "%1\r\nN2G90G17G54M3S1000F200\r\n");
  // The axes cross at (70, 430): both lines pass there, and not at the
  // middle of the screen.
  const ps::SnapImage img = ps::snap_image(r.dir, "form");
  ASSERT_TRUE(img.ok());
  const ps::SnapRgb axis = img.at(70, 300);
  EXPECT_EQ(img.at(300, 430), axis);
  EXPECT_NE(img.at(320, 300), axis);
}

TEST(CutMenusSession, TheVirtualMachineSavesThirtyLinesAndStartsTheMillingMachine) {
  CutJob job;
  const ps::SessionResult r =
      job.run(menu(kFile, 4) + "wait_program millcnc 10000\nsync\n");
  expect_ran(r);
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("cutcad c:\\kalniro\\sapr\\millcnc.exe"),
            std::string::npos)
      << ps::read_log(r.dir, "exec.log");
  std::vector<std::string> saved = cutting_table();
  for (int k = 25; k < 29; ++k) saved[static_cast<std::size_t>(k)].erase(0, 1);
  EXPECT_EQ(job.read(kParams), lines_of(saved));
}

TEST(CutMenusSession, ExitEndsTheEditor) {
  CutJob job;
  const ps::SessionResult r = job.run(menu(kFile, 5) + "wait 1000\n");
  expect_ran(r);
  EXPECT_NE(ps::read_log(r.dir, "session.log").find("the program ended by itself"),
            std::string::npos);
  EXPECT_EQ(ps::read_log(r.dir, "exec.log"), "");
}

TEST(CutMenusSession, TheLaunchersCuttingChoiceStartsTheCuttingEditor) {
  CutJob job;
  const ps::SessionResult r = ps::run_session(
      "cncmenu", "sync\n" + press(300, 56) + "wait_program cutcad 10000\nsync\nsnap cut\nend\n",
      job.root);
  expect_ran(r);
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("c:\\kalniro\\saprrez\\cutcad.exe"),
            std::string::npos)
      << ps::read_log(r.dir, "exec.log");
  EXPECT_EQ(cells(r, "cut", 1, 43, 7), "процесс");
}

}  // namespace
