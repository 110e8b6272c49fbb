// The milling editor as the operator sees it, driven through a scripted
// session: the idle prompt, the coordinate read-out, zooming, the grid keys,
// panning and the free block.  With no parameter file the view is 1000 x 750
// world units with its origin at pixel (320, 240).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

struct Session {
  ps::SessionResult result;
  std::string root;

  std::string row(std::string_view snap, int r) const {
    return ps::snap_row(result.dir, snap, r);
  }
  // Columns first..first+n-1 of a snapshot row, as UTF-8 (read from the
  // grid: one byte per cell).
  std::string cols(std::string_view snap, int r, int first, int n) const {
    const std::string grid = ps::snap_grid(result.dir, snap);
    const std::size_t at = static_cast<std::size_t>((r - 1) * 80 + first - 1);
    if (grid.size() < at + static_cast<std::size_t>(n)) return {};
    return plat::to_utf8(grid.substr(at, static_cast<std::size_t>(n)));
  }
  std::string program_file() const {
    return ps::read_file(root + "/kalniro/saprfrez/program.dat");
  }
};

Session run(const std::string& script, const std::string& root = {}) {
  Session s;
  s.root = root.empty() ? ps::make_temp_dir() : root;
  s.result = ps::run_session("millcad", script, s.root);
  EXPECT_EQ(s.result.status, 0) << ps::read_log(s.result.dir, "session.log");
  return s;
}

// The X read-out (row 30, column 55) and Y read-out (row 30, column 68).
std::string x_read_out(const Session& s, std::string_view snap) {
  return s.cols(snap, 30, 55, 10);
}
std::string y_read_out(const Session& s, std::string_view snap) {
  return s.cols(snap, 30, 68, 10);
}

// A script that presses `key` (a typed character or a key name) n times
// and snaps after each press as <prefix>1 .. <prefix>n.
std::string presses(const std::string& command, int n,
                    const std::string& prefix) {
  std::string script;
  for (int i = 1; i <= n; ++i)
    script += command + "\nsync\nsnap " + prefix + std::to_string(i) + "\n";
  return script;
}

TEST(EditorSession, IdlePromptIsOnRow29AndComesBackAfterARedraw) {
  // "-" redraws the frame, which clears the message rows: the loop puts the
  // idle prompt back.
  const Session s = run("sync\nsnap start\ntype \"-\"\nsync\nsnap redrawn\n");
  EXPECT_EQ(s.row("start", 29).rfind("Вибирите нужную опцию меню!", 0), 0u)
      << s.row("start", 29);
  EXPECT_EQ(s.row("redrawn", 29).rfind("Выбирите нужную опцию меню!", 0), 0u)
      << s.row("redrawn", 29);
  for (const char* snap : {"start", "redrawn"}) {
    const std::string grid = ps::snap_grid(s.result.dir, snap);
    ASSERT_EQ(grid.size(), 2400u);
    const auto code = [&](int col) {
      return static_cast<unsigned char>(grid[28 * 80 + col - 1]);
    };
    EXPECT_EQ(code(12) + code(26), 404) << snap;
  }
}

TEST(EditorSession, FrameAndMenuTitles) {
  const Session s = run("sync\nsnap start\n");
  struct Title { const char* text; std::size_t column; };
  const std::string grid = ps::snap_grid(s.result.dir, "start");
  for (const Title t : {Title{"файл", 2}, Title{"точка", 10}, Title{"линия", 18},
                        Title{"круг", 26}, Title{"контур", 34},
                        Title{"сверли", 43}, Title{"обработка", 52},
                        Title{"редактор", 64}}) {
    const std::string want(plat::from_utf8(t.text));
    EXPECT_EQ(grid.substr(t.column - 1, want.size()), want) << t.text;
  }
}

TEST(EditorSession, MenusOpenWhenThePointerMovesOntoTheirTitles) {
  // No click: the point menu opens at "точка" (x 60-100), nothing opens
  // between the titles, the contour menu at "контур" (x 260-300), and
  // moving down out of its box closes it with the screen put back.
  const Session s = run(
      "sync\nmouse 80 10\nsync\nsnap point\nmouse 110 10\nsync\nsnap between\n"
      "mouse 300 10\nsync\nsnap contour\nmouse 300 200\nsync\nsnap closed\n");
  EXPECT_EQ(s.cols("point", 2, 9, 18), "Задается абсолютно");
  EXPECT_EQ(s.cols("between", 2, 9, 18), std::string(18, ' '));
  EXPECT_EQ(s.cols("contour", 2, 34, 10), "Нарисовать");
  EXPECT_EQ(s.cols("contour", 2, 9, 18), std::string(18, ' '));
  EXPECT_EQ(s.cols("closed", 2, 34, 10), std::string(10, ' '));
  EXPECT_EQ(s.cols("closed", 1, 34, 6), "контур");
}

struct ReadOutCase {
  int x, y;
  const char* x_text;
  const char* y_text;
};

TEST(EditorSession, ReadOutFollowsTheMouse) {
  const std::vector<ReadOutCase> cases = {
      {384, 192, "X  100.000", "Y   75.000"},
      {0, 0, "X -500.000", "Y  375.000"},
      {321, 241, "X    1.562", "Y   -1.562"},
      {639, 479, "X  498.438", "Y -373.438"},
      {320, 240, "X    0.000", "Y    0.000"},
  };
  std::string script;
  for (std::size_t i = 0; i < cases.size(); ++i)
    script += "mouse " + std::to_string(cases[i].x) + " " +
              std::to_string(cases[i].y) + "\nsync\nsnap p" + std::to_string(i) + "\n";
  const Session s = run(script);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string snap = "p" + std::to_string(i);
    EXPECT_EQ(x_read_out(s, snap), cases[i].x_text) << cases[i].x << "," << cases[i].y;
    EXPECT_EQ(y_read_out(s, snap), cases[i].y_text) << cases[i].x << "," << cases[i].y;
    EXPECT_EQ(s.cols(snap, 29, 68, 10), "Z    0.000");
  }
}

// With the mouse at (384, 192) the read-out shows a tenth of the view width
// and a tenth of the view height.
TEST(EditorSession, ZoomOutDoublesTheWidthUpTo8000) {
  const Session s = run("mouse 384 192\nsync\n" + presses("type \"-\"", 4, "out"));
  const char* x[] = {"X  200.000", "X  400.000", "X  800.000", "X  800.000"};
  const char* y[] = {"Y  150.000", "Y  300.000", "Y  600.000", "Y  600.000"};
  for (int i = 0; i < 4; ++i) {
    const std::string snap = "out" + std::to_string(i + 1);
    EXPECT_EQ(x_read_out(s, snap), x[i]) << snap;
    EXPECT_EQ(y_read_out(s, snap), y[i]) << snap;
  }
}

TEST(EditorSession, ZoomInHalvesTheWidthDownTo31) {
  const Session s = run("mouse 384 192\nsync\n" + presses("type \"=\"", 6, "in"));
  // Widths 500, 250, 125, 62, 31, 31; heights CINT(w * 480 / 640):
  // 375, 188, 94, 46, 23.
  const char* x[] = {"X   50.000", "X   25.000", "X   12.500",
                     "X    6.200", "X    3.100", "X    3.100"};
  const char* y[] = {"Y   37.500", "Y   18.800", "Y    9.400",
                     "Y    4.600", "Y    2.300", "Y    2.300"};
  for (int i = 0; i < 6; ++i) {
    const std::string snap = "in" + std::to_string(i + 1);
    EXPECT_EQ(x_read_out(s, snap), x[i]) << snap;
    EXPECT_EQ(y_read_out(s, snap), y[i]) << snap;
  }
}

TEST(EditorSession, ZoomKeepsThePointUnderTheScreenCentre) {
  // Two pans to the right put world x -312.5 under column 320; zooming out
  // twice and in once keeps it there, and the origin y stays (Y 0 at row
  // pixel 240).
  const Session s = run("key Right\nkey Right\nmouse 320 240\nsync\nsnap before\n" +
                        presses("type \"-\"", 2, "out") + presses("type \"=\"", 1, "in"));
  for (const char* snap : {"before", "out1", "out2", "in1"}) {
    EXPECT_EQ(x_read_out(s, snap), "X -312.500") << snap;
    EXPECT_EQ(y_read_out(s, snap), "Y    0.000") << snap;
  }
}

// Panning seen through the read-out at pixel (0, 0): X = -origin x * 1000 /
// 640 and Y = origin y * 750 / 480.
TEST(EditorSession, PanningRightStopsAt1020) {
  const Session s = run("mouse 0 0\nsync\n" + presses("key Right", 8, "r"));
  EXPECT_EQ(x_read_out(s, "r6"), "X-1437.500");  // origin x 920
  EXPECT_EQ(x_read_out(s, "r7"), "X-1593.750");  // 1020
  EXPECT_EQ(x_read_out(s, "r8"), "X-1593.750");  // refused
}

TEST(EditorSession, PanningLeftStopsAtMinus280) {
  const Session s = run("mouse 0 0\nsync\n" + presses("key Left", 7, "l"));
  EXPECT_EQ(x_read_out(s, "l5"), "X  281.250");  // origin x -180
  EXPECT_EQ(x_read_out(s, "l6"), "X  437.500");  // -280
  EXPECT_EQ(x_read_out(s, "l7"), "X  437.500");  // refused
}

TEST(EditorSession, PanningUpAndDownClampAtTheirLimits) {
  const Session s = run("mouse 0 0\nsync\n" + presses("key Up", 4, "u") +
                        presses("key Down", 10, "d"));
  EXPECT_EQ(y_read_out(s, "u2"), "Y   62.500");   // origin y 40
  EXPECT_EQ(y_read_out(s, "u3"), "Y   39.062");   // 25, the limit
  EXPECT_EQ(y_read_out(s, "u4"), "Y   39.062");
  EXPECT_EQ(y_read_out(s, "d8"), "Y 1289.062");   // 825
  EXPECT_EQ(y_read_out(s, "d9"), "Y 1393.750");   // 892, the limit
  EXPECT_EQ(y_read_out(s, "d10"), "Y 1393.750");
}

TEST(EditorSession, GridKeysRedrawWithoutChangingTheView) {
  // The grid step never goes below 1: "=" five times from step 10 reaches
  // 1, and "_" at width 31 then keeps it at 1; the editor goes on.
  const Session s = run("mouse 384 192\nsync\n" + presses("type \"=\"", 5, "in") +
                        presses("type \"_\"", 2, "f") + presses("type \"+\"", 2, "c"));
  for (const char* snap : {"f1", "f2", "c1", "c2"}) {
    EXPECT_EQ(x_read_out(s, snap), "X    3.100") << snap;
    EXPECT_EQ(s.row(snap, 29).rfind("Выбирите нужную опцию меню!", 0), 0u) << snap;
  }
  // The grid dots of the 31 x 23 view: world (x, y) at pixel
  // (CINT(320 + x * 640 / 31), CINT(240 - y * 480 / 23)).  Step 1 after
  // the halvings, then 2 and 4 after "+".
  struct Dot { const char* snap; int x, y; bool white; };
  const ps::SnapRgb white{255, 255, 255};
  for (const Dot d : {Dot{"in5", 341, 219, true},   // (1, 1)
                      Dot{"f2", 341, 219, true},
                      Dot{"c1", 341, 219, false}, Dot{"c1", 361, 198, true},    // (2, 2)
                      Dot{"c2", 361, 198, false}, Dot{"c2", 403, 157, true}}) {  // (4, 4)
    const ps::SnapImage img = ps::snap_image(s.result.dir, d.snap);
    ASSERT_TRUE(img.ok()) << d.snap;
    EXPECT_EQ(img.at(d.x, d.y) == white, d.white) << d.snap << " " << d.x << "," << d.y;
  }
}

// Text row 2 of the panel holds no parameter: a click there opens no field,
// so a key typed next reaches the main loop ("-" zooms out).
TEST(EditorSession, PanelRowTwoIsNotEdited) {
  const Session s = run("mouse 10 25\nsync\ndown left\nwait 30\nup left\nsync\n"
                        "mouse 384 192\nsync\ntype \"-\"\nsync\nsnap after\n");
  EXPECT_EQ(x_read_out(s, "after"), "X  200.000");
  EXPECT_EQ(s.cols("after", 2, 1, 5), "     ");
  EXPECT_EQ(s.program_file(), "");
  EXPECT_EQ(ps::read_file(s.root + "/kalniro/saprfrez/tekpar.dat"), "");
}

// Space shows the tool marker with a cutter diameter of 10 for 100 ms (a
// busy wait, which moves the session's clock), then the marker of the
// parameter table's diameter again: with D40 at 640 units across, a disc of
// radius 18 about the origin pixel.
TEST(EditorSession, SpacePreviewsTheMarkerAndPutsItBack) {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprfrez");
  std::string params;
  for (int k = 1; k <= 30; ++k)
    params += (k == 11 ? "D40" : k == 18 ? "L640" : "") + std::string("\r\n");
  std::ofstream(root + "/kalniro/saprfrez/tekpar.dat", std::ios::binary) << params;
  const Session s = run("mouse 600 400\nsync\nsnap before\nkey Space\nsync\nsnap after\n", root);
  const ps::SnapImage before = ps::snap_image(s.result.dir, "before");
  const ps::SnapImage after = ps::snap_image(s.result.dir, "after");
  ASSERT_TRUE(before.ok());
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(before.px == after.px);
  const ps::SnapRgb white{255, 255, 255};
  EXPECT_TRUE(after.at(338, 240) == white);
  EXPECT_TRUE(after.at(320, 258) == white);
  EXPECT_FALSE(after.at(339, 240) == white);
  // The time from the key to the next snap, from the session log's clock
  // ("hh:mm:ss.mmm line n: ...").
  const std::vector<std::string> log = ps::lines(ps::read_log(s.result.dir, "session.log"));
  const auto at_ms = [&](const std::string& command) {
    for (const std::string& line : log)
      if (line.size() > 12 && line.find(command) != std::string::npos)
        return ((std::stoi(line.substr(0, 2)) * 60 + std::stoi(line.substr(3, 2))) * 60 +
                std::stoi(line.substr(6, 2))) * 1000 + std::stoi(line.substr(9, 3));
    return -1;
  };
  const int key = at_ms("key Space"), snap = at_ms("snap after");
  ASSERT_GE(key, 0);
  EXPECT_GE(snap - key, 100);
}

// The free block: the edit box at row 27 from column 8 holds "N<n>"; what
// the operator types after it is appended to program.dat as one line.
TEST(EditorSession, FreeBlocksAreAppendedAndNumbered) {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprfrez");
  std::ofstream(root + "/kalniro/saprfrez/program.dat", std::ios::binary)
      << "%100\r\nN2G90G17\r\n";
  const Session s = run(
      "sync\n"
      "type \"k\"\nsync\nsnap box0\ntype \"G01X5\"\nkey Enter\nsync\n"
      "type \"k\"\nsync\nsnap box1\ntype \"G00 Y-2.5\"\nkey Enter\nsync\n"
      "type \"k\"\nsync\nsnap box2\ntype \"G01X1\"\nkey Esc\nsync\n"
      "type \"k\"\nsync\nsnap box3\nkey Esc\nsync\nsnap after\n",
      root);
  // The editor started over a program whose last block is N2: the typed
  // blocks go on from it (a start no longer begins again at N0, which
  // gave the file two blocks N2).
  EXPECT_EQ(s.program_file(), "%100\r\nN2G90G17\r\nN4G01X5\r\nN6G00Y-2.5\r\n");
  EXPECT_EQ(s.cols("box0", 27, 8, 3), "N4 ");
  EXPECT_EQ(s.cols("box1", 27, 8, 3), "N6 ");
  EXPECT_EQ(s.cols("box2", 27, 8, 3), "N8 ");  // two blocks: N advanced by 4
  EXPECT_EQ(s.cols("box3", 27, 8, 3), "N8 ");  // Esc kept it
  // The box is gone and the screen under it is back.
  EXPECT_EQ(s.cols("after", 27, 8, 3), "   ");
}

TEST(EditorSession, FreeBlockHoldsAWholeBlockAsTyped) {
  // 59 characters after "N0": the 61 characters a block may have.
  const std::string block = "G01X-1234.567Y-1234.567Z-123.456F12000S2000M03T01D01H1";
  const std::string typed = block + std::string(61 - 2 - block.size(), '7');
  ASSERT_EQ(typed.size(), 59u);
  const Session s = run("sync\ntype \"k\"\nsync\ntype \"" + typed + "\"\nkey Enter\nsync\n");
  EXPECT_EQ(s.program_file(), "N0" + typed + "\r\n");
}

TEST(EditorSession, FreeBlockTakesNoMoreThanTheFieldShows) {
  // Keys beyond the field's last cell are not taken, and none pushes a
  // typed character out: the block is the first 59 characters typed.
  const std::string typed(59, '1');
  const Session s =
      run("sync\ntype \"k\"\nsync\ntype \"" + typed + "2345\"\nkey Enter\nsync\n");
  EXPECT_EQ(s.program_file(), "N0" + typed + "\r\n");
}

// Double click: two left clicks less than 0.5 s apart move the tool marker
// (white, at the origin pixel (320, 240) at start) to the mouse.  The
// clicks are held for 30 ms; `gap` is the time from one release to the
// next press.
struct DoubleClickCase {
  const char* what;
  const char* start;            // clock before the clicks ("" unchanged)
  std::vector<int> gaps_ms;     // between consecutive clicks
  bool moved;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.what; }

class DoubleClick : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(DoubleClick, MovesTheMarkerOnlyForAPairInTime) {
  const DoubleClickCase& c = GetParam();
  std::string script = "sync\nmouse 400 300\nsync\n";
  if (*c.start) script += std::string("time ") + c.start + "\nwait 900\n";
  const std::string click = "down left\nwait 30\nup left\n";
  script += click;
  for (const int gap : c.gaps_ms) script += "wait " + std::to_string(gap) + "\n" + click;
  script += "sync\nsnap after\n";
  const Session s = run(script);
  const ps::SnapImage img = ps::snap_image(s.result.dir, "after");
  ASSERT_TRUE(img.ok());
  const ps::SnapRgb white{255, 255, 255};
  EXPECT_EQ(img.at(400, 300) == white, c.moved) << c.what;
  EXPECT_EQ(img.at(320, 240) == white, !c.moved) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DoubleClick,
    ::testing::Values(
        DoubleClickCase{"in_time", "", {100}, true},
        DoubleClickCase{"late", "", {600}, false},
        // A late second click ends the pair; the third starts a new one.
        DoubleClickCase{"late_then_a_new_pair", "", {600, 100, 100}, true},
        DoubleClickCase{"late_then_one_more", "", {600, 100}, false},
        // Across midnight the clock starts again from 0.
        DoubleClickCase{"in_time_across_midnight", "23:59:59", {150}, true},
        DoubleClickCase{"late_across_midnight", "23:59:59", {1200}, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
