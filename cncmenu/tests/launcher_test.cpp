// The launcher driven through a scripted session: the question and the
// menu, Esc, clicks beside the items, the highlight, and the start of each
// editor in its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

// Attribute 4 of the standard palette, as the snapshot shows it.
constexpr ps::SnapRgb kRed{170, 0, 0};

// True when any cell of the row from `col` over `n` cells shows colour 4.
bool red_in_cells(const ps::SnapImage& img, int row, int col, int n) {
  for (int c = col; c < col + n; ++c)
    if (img.cell_has(row, c, kRed)) return true;
  return false;
}

struct LauncherRun {
  ps::SessionResult result;
  std::string root;
  std::string exec_log() const { return ps::read_log(result.dir, "exec.log"); }
  std::string row(std::string_view snap, int r) const {
    return ps::snap_row(result.dir, snap, r);
  }
};

LauncherRun launch(const std::string& script, const std::string& root = {}) {
  LauncherRun r;
  r.root = root.empty() ? ps::make_temp_dir() : root;
  r.result = ps::run_session("cncmenu", script, r.root);
  return r;
}

// A left click held for 50 ms, as a hand makes it: the menu reads the
// pointer and then the button, so the button must still be down then.
std::string press_at(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) +
         "\ndown left\nwait 50\nup left\n";
}

bool starts_with(const std::string& text, std::string_view head) {
  return text.rfind(head, 0) == 0;
}

// Items at rows 2..4 from column 26 (box at x 196, y 15).
constexpr const char* kItems[] = {"Фрезерный (расточной) станок", "Токарный станок",
                                  "Резательный (сверлильный, прессовальный)"};

TEST(Launcher, ShowsTheQuestionAndTheMachineTypes) {
  const LauncherRun r = launch("sync\nsnap menu\nkey Esc\n");
  EXPECT_EQ(r.result.status, 0);
  // UTF-8 rows: the characters before the text are blanks (one byte each).
  EXPECT_TRUE(starts_with(r.row("menu", 10).substr(9),
                          "Выберите тип станка для которого хотите сделать программу?"))
      << r.row("menu", 10);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(starts_with(r.row("menu", 2 + i).substr(25), kItems[i]))
        << r.row("menu", 2 + i);
}

TEST(Launcher, EscEndsWithoutStartingAnything) {
  const LauncherRun r = launch("sync\nkey Esc\nsync\n");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.exec_log(), "");
}

TEST(Launcher, ClicksBesideTheItemsDoNothing) {
  // x 200 and x 500 are outside 200 < x < 500; row 5 (y 70) and row 1 are
  // not item rows.
  const LauncherRun r =
      launch("sync\n" + press_at(200, 40) + press_at(500, 40) + press_at(150, 25) +
             press_at(300, 70) + press_at(300, 5) + "sync\nsnap still\nkey Esc\nsync\n");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.exec_log(), "");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(starts_with(r.row("still", 2 + i).substr(25), kItems[i]));
}

TEST(Launcher, PointerOverAnItemHighlightsItAndMovingOnRestoresIt) {
  const LauncherRun r = launch(
      "sync\nmouse 300 40\nsync\nsnap second\nmouse 300 25\nsync\nsnap first\n"
      "mouse 100 300\nsync\nsnap off\nkey Esc\n");
  const ps::SnapImage second = ps::snap_image(r.result.dir, "second");
  const ps::SnapImage first = ps::snap_image(r.result.dir, "first");
  const ps::SnapImage off = ps::snap_image(r.result.dir, "off");
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(off.ok());
  EXPECT_TRUE(red_in_cells(second, 3, 26, 15));   // "Токарный станок" in colour 4
  EXPECT_FALSE(red_in_cells(second, 2, 26, 28));
  EXPECT_TRUE(red_in_cells(first, 2, 26, 28));
  EXPECT_FALSE(red_in_cells(first, 3, 26, 15));   // back in the text colour
  EXPECT_TRUE(red_in_cells(off, 2, 26, 28));      // leaving the items keeps it
}

struct Choice {
  int y;
  const char* editor;
};

TEST(Launcher, EachChoiceStartsItsEditorInPlace) {
  for (const Choice c : {Choice{25, "c:\\kalniro\\saprfrez\\millcad.exe"},
                         Choice{40, "c:\\kalniro\\saprtok\\lathecad.exe"},
                         Choice{56, "c:\\kalniro\\saprrez\\cutcad.exe"}}) {
    const LauncherRun r = launch("sync\n" + press_at(300, c.y));
    EXPECT_EQ(r.result.status, 0) << c.editor;
    const std::vector<std::string> log = ps::lines(r.exec_log());
    ASSERT_FALSE(log.empty()) << c.editor;
    EXPECT_NE(log[0].find(std::string("cncmenu ") + c.editor), std::string::npos)
        << log[0];
  }
}

TEST(Launcher, MillingStartsTheEditorWithItsFrame) {
  const LauncherRun r = launch("sync\n" + press_at(300, 25) + "wait_program millcad\nsync\nsnap editor\n");
  EXPECT_EQ(r.result.status, 0) << ps::read_log(r.result.dir, "session.log");
  EXPECT_TRUE(starts_with(r.row("editor", 1), " файл")) << r.row("editor", 1);
  EXPECT_TRUE(starts_with(r.row("editor", 29), "Вибирите нужную опцию меню!"))
      << r.row("editor", 29);
}

TEST(Launcher, AFailedStartEndsTheLauncherQuietly) {
  // A launcher installed without the editors beside it: the start fails,
  // the platform logs it and says why on standard error, and the launcher
  // ends as on Esc.
  const std::string launcher = ps::lone_copy("cncmenu");
  ASSERT_FALSE(launcher.empty());
  LauncherRun r;
  r.root = ps::make_temp_dir();
  r.result = ps::run_session(launcher, "sync\n" + press_at(300, 56) + "sync\nsnap after\n", r.root);
  EXPECT_EQ(r.result.status, 0);
  EXPECT_NE(r.exec_log().find("failed"), std::string::npos) << r.exec_log();
  EXPECT_EQ(ps::read_file(r.result.dir + "/snaps/after.txt"), "");  // it had ended
  // The reason is on standard error as well.
  const std::string output = ps::read_log(r.result.dir, "output.log");
  EXPECT_NE(output.find("cncmenu: cannot start c:\\kalniro\\saprrez\\cutcad.exe: "),
            std::string::npos)
      << output;
}

}  // namespace
