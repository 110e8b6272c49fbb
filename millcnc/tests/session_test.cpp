// The milling machine as the operator sees it, driven through scripted
// sessions of the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "snap_cells.h"

namespace fs = std::filesystem;
namespace ps = plat::support;

namespace {

using millcnc::test_support::cells;

// Converts no characters itself: it makes an owning string, which the table entries and the joins
// with + below need.
std::string cp(std::string_view s) { return std::string(s); }

void write_file(const std::string& path, std::string_view bytes) {
  // The DOS directories may not exist yet in a fresh root. Binary mode keeps the CR LF line ends
  // as given.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of the DOS tree found without regard to case ("" when missing).
std::string find_file(const std::string& dir, const std::string& name) {
  // With an error code a missing directory gives an empty range instead of an exception, so the
  // result is "".
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string a = e.path().filename().string(), b = name;
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    for (auto& c : a) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : b) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (a == b) return e.path().string();
  }
  return {};
}

// Each test has its own temporary root, which stands for drive C: root/sklad is c:\sklad. Files
// written before run() are there for the program, and what a session leaves behind is still there
// for a second run() in the same test.
class MachineSession : public ::testing::Test {
 protected:
  void SetUp() override { root = ps::make_temp_dir(); }
  ps::SessionResult run(std::string_view script) {
    auto r = ps::run_session("millcnc", script, root);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The session log is printed when the program fails.
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  std::string grid(const ps::SessionResult& r, std::string_view snap) {
    return ps::snap_grid(r.dir, snap);
  }
  std::string root;
};

TEST_F(MachineSession, HeaderRightAfterStart) {
  const auto r = run("time 09:15:30\nsync\nsnap start\nend\n");
  const std::string g = grid(r, "start");
  // 30 rows of 80 cells. cells() returns "" for anything shorter, so going on would only bury the
  // cause under failures for each text.
  ASSERT_EQ(g.size(), 2400u);

  struct Text { int row, col; std::string text; };
  const Text expected[] = {
      {1, 2, cp("F1_Коман"_cp)}, {1, 12, cp("F2_Шагов"_cp)}, {1, 22, cp("F3_АВТО"_cp)},
      {1, 32, cp("F4_Рисов"_cp)}, {1, 42, cp("F5_Ввод"_cp)}, {1, 52, cp("F6_Корре"_cp)},
      {1, 62, cp("F7_000"_cp)}, {1, 72, cp("F8_Выход"_cp)},
      {3, 4, cp("S [об.\\ мин.]"_cp)}, {3, 24, cp("Шаг сетки:50  "_cp)},
      {3, 46, cp("F [мм \\ мин]"_cp)}, {3, 68, cp("Т0=   0.000"_cp)},
      {4, 6, "   0"}, {4, 20, "M3"}, {4, 25, "G90"}, {4, 30, "G1"}, {4, 35, "T0"},
      {4, 41, "V100 "}, {4, 48, " 100"},
      {5, 15, std::string(50, ' ')},
      {6, 15, std::string(48, ' ')}, {6, 68, "Xo=   0.000"},
      {7, 2, "X   0.000"}, {7, 25, "Y   0.000"}, {7, 50, "Z   0.000"}, {7, 68, "Yo=   0.000"},
      {13, 68, cp("Авария привод"_cp)}, {14, 68, cp("Авария огран"_cp)},
      {17, 68, cp("F10 управклав"_cp)}, {18, 68, cp("1--9 масштаб"_cp)},
      {19, 68, cp("НОМЕ Чистка"_cp)}, {20, 68, cp("INS обнуленТ0"_cp)},
      {21, 68, cp("M66 справка"_cp)}, {22, 68, cp("M77 сортировк"_cp)},
      {23, 68, cp("M99 выход ДОС"_cp)},
      {29, 16, "c:\\kalniro\\saprfrez\\program.dat"},
  };
  // The length compared is that of the expected text, so its trailing blanks are checked as well:
  // "V100 " also requires an empty cell after the number.
  for (const Text& t : expected)
    EXPECT_EQ(cells(g, t.row, t.col, int(t.text.size())), t.text)
        << "row " << t.row << " column " << t.col;

  const std::string clock = cells(g, 30, 64, 8);
  // The clock runs on while the session starts, so the last digit is left open: 09:15:30 to
  // 09:15:39 pass.
  EXPECT_EQ(clock.substr(0, 7), "09:15:3") << clock;
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(clock[5], ':');
  // The start-up writes to the output ports, in order.
  const auto ports = ps::lines(ps::read_log(r.dir, "ports.log"));
  std::string outs;
  for (const auto& l : ports)
    if (l.find("out ") != std::string::npos) outs += l.substr(l.find("out ")) + ";";
  // Five writes of 11 characters each, semicolon included, make 55; whatever is written later is
  // not compared.
  EXPECT_EQ(outs.substr(0, 55), "out 303 92;out 307 92;out 302 FF;out 306 FF;out 308 FF;");
}

TEST_F(MachineSession, GridStepKeys) {
  std::string script = "sync\n";
  // One session presses all nine keys and takes a snapshot after each, g1 to g9.
  for (char d = '1'; d <= '9'; ++d)
    script += std::string("key ") + d + "\nsync\nsnap g" + d + "\n";
  script += "end\n";
  const auto r = run(script);
  const char* steps[9] = {"1", "2", "5", "10", "20", "30", "50", "70", "100"};
  for (int i = 0; i < 9; ++i) {
    const std::string g = grid(r, std::string("g") + char('1' + i));
    // The 16 cells are the 10 of the label, the step, two blanks and the rest: for step 5 that is
    // 10 + 1 + 2 + 3. The step is 50 at the start, so key 1 also shows that the blanks wipe the
    // old 0.
    EXPECT_EQ(cells(g, 3, 24, 16),
              cp("Шаг сетки:"_cp) + steps[i] + "  " + std::string(4 - std::strlen(steps[i]), ' '))
        << steps[i];
    EXPECT_EQ(cells(g, 7, 2, 9), "X   0.000");  // the position is untouched
  }
}

TEST_F(MachineSession, OverrideKeys) {
  std::string script = "sync\nkey PgDn\nsync\nsnap down1\n";
  // One press takes off 5, so 95 reaches 50 after nine of these 24, and the others must change
  // nothing. Upwards, 20 of the 40 presses lead from 50 to 150.
  for (int i = 0; i < 24; ++i) script += "key PgDn\n";
  script += "sync\nsnap down_limit\n";
  for (int i = 0; i < 40; ++i) script += "key PgUp\n";
  script += "sync\nsnap up_limit\nend\n";
  const auto r = run(script);
  EXPECT_EQ(cells(grid(r, "down1"), 4, 41, 5), "V95  ");
  EXPECT_EQ(cells(grid(r, "down_limit"), 4, 41, 5), "V50  ");
  EXPECT_EQ(cells(grid(r, "up_limit"), 4, 41, 5), "V150 ");
}

TEST_F(MachineSession, ChoosingAStoreProgram) {
  write_file(root + "/sklad/part1.sof", "N1G1X5\r\nN2M2\r\n");
  write_file(root + "/sklad/PROME.DOC", "PART1.SOF\r\nPROME.DOC\r\n");
  // The picker starts on the second row of the window, row 6. Three times Up goes to row 5, wraps
  // to row 27 and ends on row 26, where the first of the two listed names stands.
  const auto r = run(
      "sync\nkey F5\nkey Enter\nsync\nsnap listing\n"
      "key Up\nkey Up\nkey Up\nkey Enter\nsync\nsnap chosen\n"
      "key F3\nkey Enter\nsync\nsnap ran\nend\n");
  const std::string listing = grid(r, "listing");
  EXPECT_EQ(cells(listing, 26, 67, 12), "PART1.SOF   ");
  EXPECT_EQ(cells(listing, 27, 67, 12), "PROME.DOC   ");

  const std::string chosen = grid(r, "chosen");
  // The path is padded to 50 cells, 18 and 32 blanks, which wipes the longer path of program.dat
  // shown at the start.
  EXPECT_EQ(cells(chosen, 29, 16, 50), "c:\\sklad\\PART1.SOF" + std::string(32, ' '));
  EXPECT_EQ(cells(chosen, 26, 67, 12), std::string(12, ' '));  // window erased
  // The window covered the key panel, which must be drawn again once it closes.
  EXPECT_EQ(cells(chosen, 17, 68, 13), cp("F10 управклав"_cp));

  const std::string ran = grid(r, "ran");
  EXPECT_EQ(cells(ran, 6, 15, 16), cp("Kонец программы!"_cp));
  // The blocks scroll upwards: the current one is on row 28, the one before it on row 27.
  EXPECT_EQ(cells(ran, 27, 16, 6), "N1G1X5");
  EXPECT_EQ(cells(ran, 28, 16, 4), "N2M2");
}

TEST_F(MachineSession, M77RewritesTheStoreListing) {
  write_file(root + "/sklad/b.sof", "M2\r\n");
  write_file(root + "/sklad/A.SOF", "M2\r\n");
  write_file(root + "/sklad/PROME.DOC", "STALE.SOF\r\n");
  write_file(root + "/kalniro/saprfrez/program.dat", "N1M77\r\nN2M2\r\n");
  run("sync\nkey F3\nkey Enter\nsync\nend\n");
  // The listing is looked up without regard to case, as the program may write it under another
  // spelling. The stale name is gone, the names are sorted in upper case, and the listing names
  // itself.
  const std::string listing = ps::read_file(find_file(root + "/sklad", "PROME.DOC"));
  EXPECT_EQ(listing, "A.SOF\r\nB.SOF\r\nPROME.DOC\r\n");
}

// M66 lists the installed help text in the 12 columns of rows 5-27: each
// line scrolls in at row 27, upper-cased, and after every 23 lines Enter
// shows the next ones.  Every line is seen whole on its page.
TEST_F(MachineSession, HelpTextIsListedWholeInPagesOf23) {
  write_file(root + "/kalniro/saprfrez/program.dat", "M66\r\nM2\r\n");
  run("sync\nend\n");  // lays the help text out
  const std::vector<std::string> help =
      ps::lines(ps::read_file(root + "/kalniro/saprfrez/helpfrz.dat"));
  // With 23 lines or fewer there would be no second page to test.
  ASSERT_GT(help.size(), 23u);
  // Rounds up: 24 to 46 lines give 2 pages, 47 give 3.
  const std::size_t pages = (help.size() + 22) / 23;
  std::string script = "sync\nkey F3\nkey Enter\nsync\n";
  for (std::size_t p = 0; p < pages; ++p) {
    script += "snap page" + std::to_string(p) + "\n";
    // No Enter after the last page: the list has ended there, and Enter would pick a row. Esc
    // closes the window instead.
    if (p + 1 < pages) script += "key Enter\nsync\n";
  }
  const auto r = run(script + "key Esc\nsync\nend\n");

  // The first page begins with the machine's name.
  EXPECT_EQ(cells(grid(r, "page0"), 5, 67, 12), cp("ФРЕЗЕРНЫЙ   "_cp));
  for (std::size_t p = 0; p < pages; ++p) {
    const std::string g = grid(r, "page" + std::to_string(p));
    const std::size_t shown = std::min(help.size(), 23 * (p + 1));
    for (std::size_t k = 0; k < 23 && k < shown; ++k) {
      std::string line = plat::ucase(help[shown - 1 - k]);
      // Checked before the resize, which would cut a long line to 12 and hide the fault.
      EXPECT_LE(line.size(), 12u) << "too long to be seen whole: " << line;
      line.resize(12, ' ');
      EXPECT_EQ(cells(g, 27 - int(k), 67, 12), line) << "page " << p << " line " << shown - k;
    }
  }
}

TEST_F(MachineSession, M99EndsTheProgram) {
  write_file(root + "/kalniro/saprfrez/program.dat", "X1\r\nM99\r\nX2\r\n");
  const auto r = run("sync\nkey F3\nkey Enter\nsync\nsnap after\nend\n");
  // M99 ends the program while the script still waits at its sync, so the snapshot is never taken.
  // The empty exec.log shows that no other program was started.
  EXPECT_EQ(ps::snap_grid(r.dir, "after"), "");  // the script never got there
  EXPECT_EQ(ps::read_log(r.dir, "exec.log"), "");
}

TEST_F(MachineSession, F8StartsTheEditorInPlace) {
  // Calls run_session directly, so the exit status is not checked here, unlike in run().
  const auto r = ps::run_session("millcnc", "sync\nkey F8\nkey Enter\nsync\nend\n", root);
  const std::string exec = ps::read_log(r.dir, "exec.log");
  EXPECT_NE(exec.find("millcnc c:\\kalniro\\saprfrez\\millcad.exe"), std::string::npos) << exec;
}

TEST_F(MachineSession, HandOverThatCannotStartKeepsTheMachine) {
  // A machine installed without the editor beside it: the start fails.
  const std::string machine = ps::lone_copy("millcnc");
  ASSERT_FALSE(machine.empty());
  const auto r = ps::run_session(
      machine,
      "sync\nkey F8\nkey Enter\nsync\nsnap failed\nkey F3\nkey Enter\nsync\nsnap run\nend\n",
      root);
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_NE(ps::read_log(r.dir, "exec.log").find("failed"), std::string::npos);
  EXPECT_EQ(cells(grid(r, "failed"), 6, 15, 30), cp("Не удалось запустить редактор!"_cp));
  EXPECT_EQ(cells(grid(r, "run"), 6, 15, 21), cp("Программа не введена!"_cp));
}

}  // namespace
