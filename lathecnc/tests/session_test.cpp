// The virtual lathe as the operator sees it, driven through scripted
// sessions of the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "plat/session_run.h"

namespace fs = std::filesystem;
namespace ps = plat::support;

namespace {

// Each test prepares files under a temporary root, runs the whole program with a script of keys,
// waits and snapshots, and then compares text cut from the saved screens. A screen is one string
// of 30 rows by 80 columns with one byte per cell, so Cyrillic expectations are converted to CP866
// first. Rows and columns count from 1 as on the screen: row 8, column 2 is offset 7 x 80 + 1 =
// 561.
std::string cells(const std::string& grid, int row, int col, int n) {
  return grid.substr(std::size_t((row - 1) * 80 + col - 1), std::size_t(n));
}

// The root is made once per test and shared by all its runs, so files written before a run, or
// left by an earlier one, are there for the next.
class LatheSession : public ::testing::Test {
 protected:
  void SetUp() override { root = ps::make_temp_dir(); }
  // Puts the text where the program finds its default file, c:\kalniro\saprtok\program.dat, so it
  // must be called before run. Binary mode keeps the CR LF line ends exactly as given.
  void program(std::string_view text) {
    const fs::path p = fs::path(root) / "kalniro" / "saprtok" / "program.dat";
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A bad exit status is recorded with the session log but does not stop the test, so the screen
  // checks that follow still report what they find.
  ps::SessionResult run(std::string_view script) {
    auto r = ps::run_session("lathecnc", script, root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  std::string root;
};

TEST_F(LatheSession, StartsWithItsHeaderPanelAndClock) {
  const auto r = run("time 09:15:30\nsync\nsnap start\nend\n");
  const std::string g = ps::snap_grid(r.dir, "start");
  // This has to be fatal: substr in cells throws when its offset lies beyond the end of a shorter
  // grid.
  ASSERT_EQ(g.size(), 2400u);
  struct Text {
    int row, col;
    std::string text;
  };
  // The clock text stops before the last digit of the seconds, because the time may run on from
  // 09:15:30 before the snapshot is taken.
  const Text expected[] = {
      {1, 2, std::string("F1_Коман"_cp)},  {1, 52, std::string("F6_Инстр"_cp)},
      {1, 72, std::string("F8_Выход"_cp)}, {3, 4, std::string("S [об.\\ мин.]"_cp)},
      {3, 25, std::string("Q[м\\мин] 10"_cp)}, {3, 46, std::string("F [мм \\ мин]"_cp)},
      {4, 20, "M3"}, {4, 25, "G90"}, {4, 30, "G1 "}, {4, 35, "G94"}, {4, 40, "V100"},
      {8, 2, "Z    0.000"}, {8, 50, "X    0.000"},
      {8, 20, std::string("Сетка [мм]:10.00"_cp)},
      {3, 65, std::string("Xс    0.000"_cp)}, {9, 68, std::string("Т0"_cp)},
      {11, 67, std::string("Привод готов"_cp)}, {25, 67, std::string("M99 выход ДОС"_cp)},
      {25, 2, "B 1"}, {27, 2, "dX 0"}, {29, 16, "c:\\kalniro\\saprtok\\program.dat"},
      {30, 72, "09:15:3"}};
  for (const Text& t : expected)
    EXPECT_EQ(cells(g, t.row, t.col, int(t.text.size())), t.text)
        << "row " << t.row << " column " << t.col;
}

TEST_F(LatheSession, ZeroRunToTheEndAndBackToTheEditor) {
  program("%\r\nN4G90G94M3S500F400\r\nN6G0Z-10X40\r\nN8G1Z-30\r\nN10G3Z-40X60K-30I60\r\n"
          "N12G1X70\r\nN14M5M2\r\n");
  // F7 zeroes the machine and brings in T1, F3 runs the program to M2, and F8 leaves it.
  const auto r = run(
      "sync\nkey F7\nkey Enter\nsync\nsnap zero\n"
      "key F3\nkey Enter\nsync\nsnap done\n"
      "key F8\nkey Enter\nsync\nend\n");
  const std::string zero = ps::snap_grid(r.dir, "zero");
  EXPECT_EQ(cells(zero, 9, 68, 2), std::string("Т1"_cp));
  const std::string done = ps::snap_grid(r.dir, "done");
  // The first letter is a Latin K, as in the program's own text; a Cyrillic one would be a
  // different byte and fail the comparison.
  EXPECT_EQ(cells(done, 6, 15, 16), std::string("Kонец программы!"_cp));
  EXPECT_EQ(cells(done, 28, 16, 7), "N14M5M2");
  // M2 takes the tool back to its change place.
  EXPECT_EQ(cells(done, 8, 50, 10), "X    0.000");
  // Leaving with F8 must have started the editor, which is seen only in the log of executed
  // programs.
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("lathecad.exe"), std::string::npos)
      << ps::read_log(r.dir, "exec.log");
}

TEST_F(LatheSession, EscInAMoveAndTheResume) {
  program("G90G94F100\r\nG1Z-50\r\nG1X20\r\nM2\r\n");
  // At 100 mm/min the 50 mm move takes 30 seconds, so Esc after 3000 ms falls well inside it, at
  // roughly 5 mm. One Enter then finishes the move and the rest of the program.
  const auto r = run(
      "sync\nkey F7\nkey Enter\nsync\n"
      "key F3\nkey Enter\nwait 3000\nkey Esc\nsync\nsnap stopped\n"
      "key Enter\nsync\nsnap resumed\nend\n");
  const std::string stopped = ps::snap_grid(r.dir, "stopped");
  const std::string z = cells(stopped, 8, 2, 10);
  // Where the tool stops depends on timing, so only the two ends of the move are ruled out.
  EXPECT_NE(z, "Z    0.000");
  EXPECT_NE(z, "Z  -50.000");
  const std::string resumed = ps::snap_grid(r.dir, "resumed");
  EXPECT_EQ(cells(resumed, 6, 15, 16), std::string("Kонец программы!"_cp));
}

TEST_F(LatheSession, JogMovesForAsLongAsTheKeyIsHeld) {
  const auto r = run(
      "sync\nkey F10\nsync\npress Right\nwait 1500\nrelease Right\nsync\n"
      "key PgDn\nsync\nsnap jog\nkey Esc\nsync\nsnap after\nend\n");
  const std::string jog = ps::snap_grid(r.dir, "jog");
  // The field starts one column after the letter Z, and stod skips the blanks in front of the
  // number.
  const double z = std::stod(cells(jog, 8, 3, 9));
  // 400 mm/min for about a second and a half.
  EXPECT_GT(z, 7.0);
  // The nominal travel is 400 / 60 x 1.5 = 10 mm; the limits leave room for the timing of the key
  // press and release.
  EXPECT_LT(z, 12.0);
  // One PgDn halves the jog feed from 400 to 200.
  EXPECT_EQ(cells(jog, 4, 48, 5), "  200");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "after"), 30, 2, 20), std::string(20, ' '));
}

TEST_F(LatheSession, ProgramChoiceFromTheStore) {
  const fs::path sklad = fs::path(root) / "sklad";
  fs::create_directories(sklad);
  // The list names two programs but only B.SOT gets a file, so the choice that must succeed is the
  // second entry, reached with one Down.
  std::ofstream(sklad / "PROME.DOC", std::ios::binary) << "A.SOT\r\nB.SOT\r\n";
  std::ofstream(sklad / "B.SOT", std::ios::binary) << "G91Z-1\r\nM2\r\n";
  // Esc in the list must keep the former program. The last visit presses Down three times, which
  // goes past the two names, so that F2 then finds no program.
  const auto r = run(
      "sync\nkey F5\nkey Enter\nsync\nsnap list\nkey Esc\nsync\nsnap kept\n"
      "key F5\nkey Enter\nsync\nkey Down\nkey Enter\nsync\nsnap chosen\n"
      "key F5\nkey Enter\nsync\nkey Down\nkey Down\nkey Down\nkey Enter\nsync\n"
      "key F2\nkey Enter\nsync\nsnap empty\nend\n");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "list"), 6, 67, 5), "B.SOT");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "kept"), 29, 16, 30), "c:\\kalniro\\saprtok\\program.dat");
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "chosen"), 29, 16, 14), "c:\\sklad\\B.SOT");
  // This message has no blank before the exclamation mark, unlike the one a typed N gives: 21
  // cells here, 22 there.
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "empty"), 6, 15, 21),
            std::string("Программа не введена!"_cp));
}

TEST_F(LatheSession, TouchOffAndChangePlace) {
  // The first F6 visit sets the change place to diameter 40 and Z -20; the second touches off T1
  // with a measured diameter of 36 and no answer for Z.
  const auto r = run(
      "sync\nkey F7\nkey Enter\nsync\n"
      "key F6\nkey Enter\nsync\nkey Down\nkey Enter\nsync\ntype \"40\\n\"\ntype \"-20\\n\"\nsync\n"
      "key F6\nkey Enter\nsync\nkey Enter\nsync\nkey Enter\nsync\ntype \"36\\n\"\ntype \"\\n\"\nsync\n"
      "key Esc\nsync\nsnap done\nend\n");
  const std::string g = ps::snap_grid(r.dir, "done");
  EXPECT_EQ(cells(g, 3, 65, 11), std::string("Xс   40.000"_cp));
  EXPECT_EQ(cells(g, 4, 65, 11), std::string("Zс  -20.000"_cp));
  EXPECT_EQ(cells(g, 8, 50, 10), "X   36.000");
  // X read 0 before the touch-off, so the whole 36 goes into the offset, shown here as a diameter
  // like the read-out.
  EXPECT_EQ(cells(g, 7, 65, 11), std::string("Xи   36.000"_cp));
}

// M66 shows the installed help text in pages of 24 rows (5-28) from column
// 67 to the screen edge, 14 columns: Enter clears the window for the next
// page.  The window closes as soon as the text ends, so a last page that is
// not full would be gone before it could be read: the text fills whole
// pages, and each of them waits for its key.
TEST_F(LatheSession, HelpTextShowsWholeLinesInWholePagesOf24) {
  run("sync\nend\n");  // lays the help text out
  const std::vector<std::string> help = ps::lines(ps::read_file(root + "/stanok/helptok.dat"));
  // An empty text would pass the whole-pages check below with zero pages, and the script would
  // then take no page0 snapshot.
  ASSERT_FALSE(help.empty());
  ASSERT_EQ(help.size() % 24, 0u) << help.size() << " lines";
  const std::size_t pages = help.size() / 24;
  std::string script = "sync\nkey F1\nkey Enter\nsync\ntype \"M66\\n\"\nsync\n";
  // Each snapshot comes before its Enter, because that key clears the page.
  for (std::size_t p = 0; p < pages; ++p)
    script += "snap page" + std::to_string(p) + "\nkey Enter\nsync\n";
  const auto r = run(script + "snap closed\nkey Esc\nsync\nend\n");

  EXPECT_EQ(cells(ps::snap_grid(r.dir, "page0"), 5, 67, 12), std::string("Токарный ЧПУ"_cp));
  for (std::size_t p = 0; p < pages; ++p) {
    const std::string g = ps::snap_grid(r.dir, "page" + std::to_string(p));
    for (std::size_t i = 0; i < 24; ++i) {
      std::string line = help[24 * p + i];
      EXPECT_LE(line.size(), 14u) << "too long to be seen whole: " << line;
      // Short lines are padded to the window width, so the comparison also catches characters left
      // over from the previous page.
      line.resize(14, ' ');
      EXPECT_EQ(cells(g, 5 + int(i), 67, 14), line) << "page " << p << " row " << 5 + i;
    }
  }
  // The key panel is back once the last page is gone.
  EXPECT_EQ(cells(ps::snap_grid(r.dir, "closed"), 25, 67, 13), std::string("M99 выход ДОС"_cp));
}

}  // namespace
