// Cutting programs run through the real controller: chosen from the store
// with F5 and cut with F3, stopped, gone back along and on again, held-key
// runs, positioning, the history count, the listing and help pages, the
// kerf value, typed blocks, N browsing and the jog.
#include <algorithm>

#include "session_support.h"

namespace {

using namespace cutcnc_test;

std::string cp(const char* utf8) { return plat::from_utf8(utf8); }

// Ins fixes the zero, End and Enter turn the gas on.
const char kReady[] = "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n";
// F5 and the last name of the listing (the store's names sort before "ZZ").
const char kChooseLast[] = "key F5\nkey Enter\nsync\nkey Up\nkey Enter\nsync\n";
const char kEndMessage[] = "wait_text 6 15 \"Kонец программы!\" 3600000\n";

// The position read-outs of row 7.
std::string position(const std::string& g) {
  return cells(g, 7, 2, 9) + "|" + cells(g, 7, 50, 9);
}

class CutRun : public CutSession {};

TEST_F(CutRun, AStoreProgramChosenAndCut) {
  store("ZZCUT.SOR",
        "%\r\nN2G91G1F2000\r\nN4M71\r\nN6X10\r\nN8Y10\r\nN10M74\r\nN12G0X-10Y-10\r\nN14M2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast + "snap chosen\nkey F3\nkey Enter\n" +
                     kEndMessage + "sync\nsnap done\nend\n");
  EXPECT_EQ(cells(grid(r, "chosen"), 30, 16, 18), "c:\\sklad\\ZZCUT.SOR");
  const std::string g = grid(r, "done");
  EXPECT_EQ(position(g), "Y    0.00|X    0.00");
  const auto log = port_log(r.dir);
  const auto w = writes(log, {kPortA, kPortB});
  // The pierce opened the cutting oxygen once (A clear 04h from F4).
  int pierces = 0;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (w[i].port == kPortA && w[i].value == 0xF0 && w[i - 1].value == 0xF4) ++pierces;
  EXPECT_EQ(pierces, 1);
  // The rapid back wrote its timer ramp, starting from base x 4 - 30.
  const auto t = writes(log, {kTimer});
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0].value + 256 * t[1].value, 3970);
  // The stop sequence ran (B set 10h, then 2 s later B clear 0Fh).
  bool stopped = false;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (w[i].port == kPortB && w[i].value == 0xF0 && w[i].ms - w[i - 1].ms >= 2000) stopped = true;
  EXPECT_TRUE(stopped);
}

TEST_F(CutRun, EscStopsTheCutF2GoesBackAndF3GoesOn) {
  store("ZZCUT.SOR", "G90G1F1000\r\nM71\r\nX100\r\nY20\r\nM74\r\nM2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F3\nkey Enter\nwait 3000\nkey Esc\nwait 500\nsync\nsnap stopped\n"
                     "key F2\nkey Enter\nwait 8000\nsync\nsnap back\n"
                     "key F3\nkey Enter\n" + kEndMessage + "sync\nsnap done\nend\n");
  const std::string stopped = cells(grid(r, "stopped"), 7, 50, 9);
  EXPECT_NE(stopped, "X    0.00");
  EXPECT_NE(stopped, "X  100.00");
  EXPECT_EQ(position(grid(r, "back")), "Y    0.00|X    0.00");
  EXPECT_EQ(position(grid(r, "done")), "Y   20.00|X  100.00");
}

// The flame only along the cut: going back after a stop in the cut ends
// where the cut began, and F3 goes on with the cut without the rapid.
TEST_F(CutRun, F2GoesBackAlongTheCutOnlyAndF3GoesOnWithIt) {
  store("ZZCUT.SOR", "G90G0X10Y0\r\nM71\r\nG1X60F1000\r\nM74\r\nM2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F3\nkey Enter\nwait 3000\nkey Esc\nwait 500\nsync\nsnap stopped\n"
                     "key F2\nkey Enter\nwait 8000\nsync\nsnap back\n"
                     "key F3\nkey Enter\n" + kEndMessage + "sync\nsnap done\nend\n");
  const double stopped = std::stod(cells(grid(r, "stopped"), 7, 51, 8));
  EXPECT_GT(stopped, 20.0);
  EXPECT_LT(stopped, 55.0);
  EXPECT_EQ(position(grid(r, "back")), "Y    0.00|X   10.00");
  EXPECT_EQ(position(grid(r, "done")), "Y    0.00|X   60.00");
  // The only timer ramp is the rapid's, before the program's pierce (A
  // clear 04h from F4): none while going back or going on.
  const auto log = port_log(r.dir);
  const auto w = writes(log, {kPortA});
  long first_pierce = -1;
  for (std::size_t i = 1; i < w.size() && first_pierce < 0; ++i)
    if (w[i].value == 0xF0 && w[i - 1].value == 0xF4) first_pierce = w[i].ms;
  ASSERT_GE(first_pierce, 0);
  const auto t = writes(log, {kTimer});
  ASSERT_FALSE(t.empty());
  EXPECT_LT(t.back().ms, first_pierce);
}

// A drawing (F4) cuts nothing, though its M71 marks the moves after it as
// cut: left with Esc between its blocks, neither F2 nor Down goes back
// along it, so no valve opens.
TEST_F(CutRun, NothingToGoBackAlongAfterADrawing) {
  store("ZZCUT.SOR", "G90G0X10Y0\r\nM71\r\nG1X60F1000\r\nG1Y20\r\nM74\r\nM2\r\n");
  for (const char* back : {"key F2\nkey Enter\n", "press Down\nwait 2000\nrelease Down\n"}) {
    SCOPED_TRACE(back);
    const auto r = run(std::string(kReady) + kChooseLast +
                       "key F4\nkey Enter\nsync\nkey Enter\nsync\nkey Enter\nsync\nkey Enter\nsync\n"
                       "key Esc\nsync\nsnap drawn\n" + back + "wait 3000\nsync\nsnap after\nend\n");
    // The drawing got past its first cut move (X60).
    EXPECT_EQ(cells(grid(r, "drawn"), 7, 50, 9), "X   60.00");
    EXPECT_EQ(position(grid(r, "after")), position(grid(r, "drawn")));
    // Valve A: the set-up and the gas on only (no pierce, no timer ramp).
    const auto log = port_log(r.dir);
    const auto w = writes(log, {kPortA});
    for (std::size_t i = 1; i < w.size(); ++i)
      EXPECT_FALSE(w[i].value == 0xF0 && w[i - 1].value == 0xF4) << "a pierce at " << w[i].ms;
    EXPECT_TRUE(writes(log, {kTimer}).empty());
  }
}

// After a jog the table returns to where it stopped with the torch off,
// and only there pierces (F3 to go on, F2 to go back).
TEST_F(CutRun, AfterAJogTheTableReturnsBeforeItPierces) {
  store("ZZCUT.SOR", "G90G1F1000\r\nM71\r\nX100\r\nM2\r\n");
  const char kJog[] =
      "key F10\nkey Enter\nsync\nkey 5\nsync\npress Right\nwait 600\nrelease Right\nwait 200\n"
      "sync\nkey Esc\nsync\nsnap jogged\n";
  // The preheat holds until the status input says it is over.
  const char kPierce[] =
      "port_in 0x300 0x20\nkey Enter\nwait_text 6 15 \"Прогреваем\" 60000\nsnap pierce\n"
      "port_in 0x300 0\n";
  struct Case {
    const char* key;
    std::string after;
    const char* where;  // the read-outs at the end
  };
  const Case cases[] = {
      {"F3", std::string(kEndMessage) + "sync\nsnap done\n", "Y    0.00|X  100.00"},
      {"F2", "wait 8000\nsync\nsnap done\n", "Y    0.00|X    0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto r = run(std::string(kReady) + kChooseLast +
                       "key F3\nkey Enter\nwait 3000\nkey Esc\nwait 500\nsync\nsnap stopped\n" + kJog +
                       "key " + c.key + "\n" + kPierce + c.after + "end\n");
    const std::string stopped = position(grid(r, "stopped"));
    EXPECT_NE(position(grid(r, "jogged")), stopped);
    EXPECT_EQ(position(grid(r, "pierce")), stopped);
    EXPECT_EQ(position(grid(r, "done")), c.where);
  }
}

TEST_F(CutRun, DownRunsBackWhileHeld) {
  // Going back follows a cut: the move is cut with the oxygen on (M71).
  store("ZZCUT.SOR", "G90G1F1000\r\nM71\r\nX100\r\nM2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F3\nkey Enter\nwait 3000\nkey Esc\nwait 500\nsync\nsnap stopped\n"
                     "press Down\nwait 400\nrelease Down\nwait 500\nsync\nsnap back\nend\n");
  const auto x = [&](const char* snap) {
    return std::stod(cells(grid(r, snap), 7, 51, 8));
  };
  EXPECT_GT(x("stopped"), 20.0);
  EXPECT_LT(x("back"), x("stopped"));
  EXPECT_GT(x("back"), 0.0);
}

TEST_F(CutRun, F7PositionsAtABlock) {
  store("ZZCUT.SOR", "G91G1F2000\r\nX10\r\nY10\r\nX5\r\nM2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F7\nkey Enter\nsync\nsnap ask\ntype \"4\\n\"\nwait 3000\nsync\nsnap there\nend\n");
  EXPECT_EQ(cells(grid(r, "ask"), 6, 61, 11), cp("номер кадра"));
  EXPECT_EQ(position(grid(r, "there")), "Y   10.00|X   10.00");
}

TEST_F(CutRun, DrawingShowsTheHistoryCount) {
  std::string text = "G91G1\r\n";
  for (int i = 0; i < 12; ++i) text += "X1\r\n";
  store("ZZCUT.SOR", text + "M2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F4\nkey Enter\nsync\nkey Space\nsync\nsnap drawn\nend\n");
  EXPECT_EQ(cells(grid(r, "drawn"), 29, 2, 4), "12  ");
}

TEST_F(CutRun, TheListingShowsPagesOf23) {
  for (int i = 0; i < 30; ++i) store("P" + std::to_string(100 + i) + ".SOR", "M2\r\n");
  const auto r = run("sync\nkey F5\nkey Enter\nsync\nsnap page1\nkey Enter\nsync\nsnap page2\n"
                     "key Esc\nsync\nend\n");
  const std::string p1 = grid(r, "page1"), p2 = grid(r, "page2");
  // The first page ends with the 23rd name of the listing, the last page
  // with the listing's last one.
  EXPECT_NE(cells(p1, 27, 67, 12), cells(p2, 27, 67, 12));
  EXPECT_EQ(cells(p2, 27, 67, 8), "PROME.DO");
}

TEST_F(CutRun, HelpTextInPagesOf15) {
  std::string help;
  for (int i = 1; i <= 20; ++i) help += "help line " + std::to_string(i) + "\r\n";
  write_file(root + "/stanok/helpgaz.dat", help);
  const auto r = run("sync\nkey F1\nkey Enter\nsync\ntype \"M66\\n\"\nsync\nsnap page1\n"
                     "key Space\nsync\nsnap page2\nkey Space\nsync\nkey Esc\nsync\nend\n");
  EXPECT_EQ(cells(grid(r, "page1"), 25, 1, 12), "help line 15");
  EXPECT_EQ(cells(grid(r, "page1"), 11, 1, 12), "help line 1 ");
  EXPECT_EQ(cells(grid(r, "page2"), 25, 1, 12), "help line 20");
}

// The installed help text: each line scrolls in at row 25 of the window
// (rows 10-25, 76 columns), and every line is seen whole on its page.
TEST_F(CutRun, InstalledHelpTextShowsWholeLines) {
  run("sync\nend\n");  // lays the help text out
  const std::vector<std::string> help = ps::lines(ps::read_file(root + "/stanok/helpgaz.dat"));
  ASSERT_GT(help.size(), 15u);
  const std::size_t pages = (help.size() + 14) / 15;
  std::string script = "sync\nkey F1\nkey Enter\nsync\ntype \"M66\\n\"\nsync\n";
  for (std::size_t p = 0; p < pages; ++p)
    script += "snap page" + std::to_string(p) + "\nkey Space\nsync\n";
  // A text of whole pages waits once more at its end.
  if (help.size() % 15 == 0) script += "key Space\nsync\n";
  const auto r = run(script + "key Esc\nsync\nend\n");

  for (std::size_t p = 0; p < pages; ++p) {
    const std::string g = grid(r, "page" + std::to_string(p));
    const std::size_t shown = std::min(help.size(), 15 * (p + 1));
    for (std::size_t k = 0; k < 16 && k < shown; ++k) {
      std::string line = help[shown - 1 - k];
      EXPECT_LE(line.size(), 76u) << "too long to be seen whole: " << line;
      line.resize(76, ' ');
      EXPECT_EQ(cells(g, 25 - int(k), 1, 76), line) << "page " << p << " line " << shown - k;
    }
  }
  EXPECT_EQ(cells(grid(r, "page0"), 11, 1, 18), cp("Стол газовой резки"));
}

TEST_F(CutRun, F6SetsTheKerfValue) {
  const auto r = run("sync\nkey F6\nkey Enter\nsync\nsnap ask\ntype \"2.5\\n\"\nsync\n"
                     "key Enter\nsync\nsnap again\nend\n");
  EXPECT_EQ(cells(grid(r, "ask"), 7, 66, 9), "D:  0.000");
  EXPECT_EQ(cells(grid(r, "ask"), 10, 66, 4), "+-D=");
  EXPECT_EQ(cells(grid(r, "again"), 7, 66, 9), "D:  2.500");
}

TEST_F(CutRun, TypedBlocksMoveAndNBrowsesTheProgram) {
  store("ZZCUT.SOR", "N1G91G1F2000\r\nN2X10\r\nN3Y10\r\nN4X5\r\nN5M2\r\n");
  const auto r = run(std::string(kReady) + kChooseLast +
                     "key F1\nkey Enter\nsync\ntype \"G91G1X5Y-2\\n\"\nwait 2000\nsync\nsnap moved\n"
                     "type \"N3\\n\"\nsync\nsnap line3\nkey Enter\nsync\nsnap line4\nkey Esc\nsync\n"
                     "key F3\nkey Enter\n" + kEndMessage + "sync\nsnap done\nend\n");
  EXPECT_EQ(position(grid(r, "moved")), "Y   -2.00|X    5.00");
  EXPECT_EQ(cells(grid(r, "line3"), 29, 16, 5), "N3Y10");
  EXPECT_EQ(cells(grid(r, "line4"), 29, 16, 4), "N4X5");
  // F3 starts at N4: its increment counts from the program's own last
  // point, which the typed blocks left as it was.
  EXPECT_EQ(position(grid(r, "done")), "Y    0.00|X    5.00");
}

TEST_F(CutRun, F8EditsTheProgramOutsideAndRedrawsTheScreen) {
  store("ZZCUT.SOR", "%FIRST\r\nG91G1X10\r\nM2\r\n");
  const auto r = run(std::string("sync\n") + kChooseLast + "key F8\nkey Enter\nsync\nsnap back\nend\n");
  EXPECT_NE(ps::read_log(r.dir, "commands.log").find("c:\\stanok\\edit.com c:\\sklad\\ZZCUT.SOR"),
            std::string::npos)
      << ps::read_log(r.dir, "commands.log");
  const std::string g = grid(r, "back");
  EXPECT_EQ(cells(g, 1, 2, 8), cp("F1_Коман"));
  EXPECT_EQ(cells(g, 29, 16, 8), "%FIRST  ");
  EXPECT_EQ(cells(g, 7, 68, 12), cp("Привод готов"));
}

TEST_F(CutRun, TypedM10SetsThePortsUpAgain) {
  const auto r = run("sync\nkey F1\nkey Enter\nsync\ntype \"M10\\n\"\nsync\nkey Esc\nsync\nend\n");
  const auto w = writes(port_log(r.dir), {kControl1, kControl2, kPortA, kPortB});
  ASSERT_GE(w.size(), 8u);
  expect_steps(w, 4, {{kControl1, 0x92, -1}, {kControl2, 0x92, -1}, {kPortA, 0xFF, -1}, {kPortB, 0xFF, -1}},
               "M10");
}

TEST_F(CutRun, JogWhileTheKeyIsHeld) {
  const auto r = run("sync\nkey F10\nkey Enter\nsync\nkey 5\nsync\npress Down\nwait 600\nrelease Down\n"
                     "wait 200\nsync\nsnap jogged\nkey Esc\nsync\nend\n");
  const double x = std::stod(cells(grid(r, "jogged"), 7, 51, 8));
  // 1500 mm/min for about 0.6 s.
  EXPECT_GT(x, 10.0);
  EXPECT_LT(x, 20.0);
}

}  // namespace
