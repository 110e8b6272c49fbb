// The corrections dialog, its column editor, the jog and the pause, in
// process with queued keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine_fixture.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"
#include "plat/session_run.h"

using namespace millcnc;
using millcnc::test_support::cells;
namespace pt = plat::testing;
namespace ps = plat::support;

namespace {

// PC scan codes in decimal: 72 is 48h, 80 is 50h and 68 is 44h. The same number serves as an
// extended key in the queue and as the code whose release is put on port 60h.
constexpr int kUp = 72, kDown = 80, kF10 = 68;

class Corrections : public millcnc::test_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    plot_tool_path(kPlotFirst);
  }
  // Keys are queued before the call under test, which then reads them while it runs, so each
  // sequence has to include the key that closes the dialog.
  static void keys(std::string_view text) { pt::push_text(text); }
  static void ext(int scan, int times = 1) {
    for (int i = 0; i < times; ++i) pt::push_ext_key(scan);
  }
  // Port 60h reads the release of the key with this scan code.
  static void release(int scan) { pt::key_release(scan); }
  // Bit 1 of port 21h masks IRQ 1, the keyboard line, in the first interrupt controller.
  static bool keyboard_masked() { return (plat::inp(0x21) & 2) != 0; }
};

TEST_F(Corrections, DialogKeysSetD3ToMinusTwoAndAHalf) {
  ctl.tools.radius[1] = 5;
  // Коректоры is preselected; D3 is two rows down; its 0 is erased and
  // -2.5 typed.
  keys("\r");
  ext(kDown, 2);
  keys("\b-2.5\r");
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.tools.radius[3], -2.5f);
  EXPECT_FLOAT_EQ(ctl.tools.radius[1], 5);  // the other rows keep their values
  EXPECT_FLOAT_EQ(ctl.tools.radius[2], 0);
  EXPECT_FLOAT_EQ(ctl.tools.radius[25], 0);
  // The window is gone and the key panel is back.
  EXPECT_EQ(cells(10, 67, 12), std::string(12, ' '));
  EXPECT_EQ(cells(17, 68, 13), std::string("F10 управклав"_cp));
}

// Row n of the table stands on screen row n + 4: D1 on row 5, D25 on row 29. The underscore after
// D1's 0 is the input cursor.
TEST_F(Corrections, CorrectorWindowListsD1ToD25) {
  ctl.tools.radius[2] = 1.5f;
  keys("\r");
  // With nothing queued after Enter the dialog waits for input until the idle limit throws, which
  // leaves the window on the screen. The low limit shortens that wait, and it is raised again for
  // the code that follows.
  pt::set_idle_limit(2000);
  EXPECT_THROW(edit_corrections(0), pt::InputExhausted);  // left open to look at
  pt::set_idle_limit(100000);
  EXPECT_EQ(cells(5, 67, 8), "D1   0_ ");
  EXPECT_EQ(cells(6, 67, 8), "D2   1.5");
  EXPECT_EQ(cells(29, 67, 7), "D25  0 ");
}

// Each row opens with its old value as text and the cursor behind it, so 25 typed after the 0
// reads as 025, that is 25. In "\b1-2" the minus comes after a digit and is dropped, leaving 12.
TEST_F(Corrections, ColumnEditorKeys) {
  struct Case {
    const char* what;
    std::string typed;  // after Enter has chosen Коректоры
    int downs;          // rows moved down first
    float d1, d2;
  } cases[] = {
      {"digits behind the old value", "25\r", 0, 25, 0},
      {"fraction", "\b.125\r", 0, 0.125f, 0},
      {"minus only at the start", "\b1-2\r", 0, 12, 0},
      {"Backspace at the start blanks the sign", "\b-\b3\r", 0, 3, 0},
      {"at most seven characters", "\b123456789\r", 0, 1234567, 0},
      {"second row", "\b-7\r", 1, 0, -7},
      {"Esc keeps the table", "\b9\x1b", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The typed strings count on an old value of 0, a single character that one Backspace erases.
    // Without the reset, a case would start from the value left by the one before.
    ctl.tools.radius.fill(0);
    keys("\r");
    ext(kDown, c.downs);
    keys(c.typed);
    edit_corrections(0);
    EXPECT_FLOAT_EQ(ctl.tools.radius[1], c.d1) << c.what;
    EXPECT_FLOAT_EQ(ctl.tools.radius[2], c.d2) << c.what;
  }
}

TEST_F(Corrections, UpFromTheFirstRowWrapsToTheLast) {
  keys("\r");
  ext(kUp);
  keys("\b4\r");
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.tools.radius[25], 4);
  EXPECT_FLOAT_EQ(ctl.tools.radius[1], 0);
}

// One Up from the preselected menu entry reaches the tool height. With T0, Enter alone completes
// the call, so no number is queued for it.
TEST_F(Corrections, ToolHeightBooksTheDifferenceIntoTheToolLength) {
  // With T0 the setting does nothing.
  ext(kUp);
  keys("\r");
  edit_corrections(0);
  EXPECT_EQ(ctl.counters.z, 0);

  ctl.tools.tool = 3;
  ctl.tools.length[3] = 40;
  // 250 counts make one millimetre, so the tool stands at Z 25. Typing 10 shifts Z by 10 - 25 =
  // -15, and the same shift goes into the length: 40 - 15 = 25. The counter becomes 10 * 250 =
  // 2500.
  ctl.counters.z = 25 * 250;
  ctl.targets.z = -30;  // a stale target of the last block
  ext(kUp);
  keys("\r10\r");
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.tools.length[3], 25);
  EXPECT_EQ(ctl.counters.z, 2500);
  EXPECT_FLOAT_EQ(ctl.targets.z, 10);  // the next block starts from here
  EXPECT_EQ(cells(3, 68, 11), std::string("Т3=  25.000"_cp));
}

TEST_F(Corrections, ToolHeightOutOfRangeIsRefused) {
  ctl.tools.tool = 2;
  ctl.counters.z = 100;
  ext(kUp);
  // At 250 counts per millimetre this height would need about 2.5e10 counts, far more than the
  // 32-bit counter holds. Both the counter and the tool length must stay as they were, so that a
  // refused value is not half booked.
  keys("\r99999999\r");
  edit_corrections(0);
  EXPECT_EQ(ctl.counters.z, 100);
  EXPECT_FLOAT_EQ(ctl.tools.length[2], 0);
  EXPECT_EQ(plat::rtrim(cells(6, 15, 48)), std::string("Значение вне диапазона!"_cp));
}

TEST_F(Corrections, PartZeroBooksTheDifferenceIntoXoAndYo) {
  ctl.counters.x = 3125;  // X 12.5
  ctl.counters.y = 0;
  ctl.tools.xo = 1;
  ext(kDown);
  // Four Backspaces erase the "12.5" shown for X. Down then goes to the Y field, and the single
  // Enter after it accepts both values.
  keys("\r\b\b\b\b20");
  ext(kDown);
  keys("\b-5\r");
  edit_corrections(0);
  EXPECT_FLOAT_EQ(ctl.tools.xo, 8.5f);
  EXPECT_FLOAT_EQ(ctl.tools.yo, -5);
  EXPECT_EQ(ctl.counters.x, 5000);
  EXPECT_EQ(ctl.counters.y, -1250);
  EXPECT_FLOAT_EQ(ctl.targets.x, 20);
  EXPECT_FLOAT_EQ(ctl.targets.y, -5);
  EXPECT_EQ(cells(6, 68, 11), "Xo=   8.500");
  EXPECT_EQ(cells(7, 68, 11), "Yo=  -5.000");
  EXPECT_EQ(cells(12, 67, 3), "   ");  // the window is gone
}

TEST_F(Corrections, EscLeavesEverythingAsItWas) {
  keys("\x1b");
  edit_corrections(0);
  EXPECT_EQ(cells(5, 67, 12), std::string(12, ' '));
  EXPECT_EQ(cells(20, 68, 13), std::string("INS обнуленТ0"_cp));
}

// ------------------------------------------------------------ jog ---------

TEST_F(Corrections, JogKeyHeldRunsTheFullTravel) {
  // Up is pressed and never let go: 600 mm at the jog feed.
  pt::key_press(0x48);
  // The queued Esc does not cut the move short; it is there to leave the jog once the travel is
  // done.
  keys("\x1b");
  jog_with_keys();
  EXPECT_EQ(ctl.counters.x, 600 * 250);
  EXPECT_EQ(ctl.counters.y, 0);
  EXPECT_FALSE(keyboard_masked());
  EXPECT_EQ(ctl.feed.current, ctl.feed.programmed);  // the feed is the program's again
}

TEST_F(Corrections, JogKeyTappedMovesAFewCounts) {
  struct Case {
    std::string before;  // axis and feed keys
    int key;
    std::int32_t PositionCounters::*axis;
    std::int32_t sign;
    // A slice lasts 6 ms: 500 mm/min is 8.333 mm/s, or 2083.3 counts per second, which gives 12.5
    // counts. The same sum gives 100 counts at 4000 mm/min and 2.5 at 100 mm/min.
    float counts_per_slice;
  } cases[] = {
      {"", kUp, &PositionCounters::x, 1, 12.5f},      // 500 mm/min
      {"y", kDown, &PositionCounters::y, -1, 12.5f},
      {"z6", kUp, &PositionCounters::z, 1, 100},     // 4000 mm/min
      {"x3", kDown, &PositionCounters::x, -1, 2.5f},  // 100 mm/min
  };
  for (const Case& c : cases) {
    ctl.counters = {};
    keys(c.before);
    ext(c.key);  // pressed and released at once
    keys("\x1b");
    // Reading this release is what ends the move after a slice or two; with the key still down it
    // would run the full travel.
    release(c.key);  // the port still reads the jog key's release
    jog_with_keys();
    // The sign makes a move in the expected direction positive, so the lower bound checks
    // direction as well as motion. The upper bound allows two slices and one count for rounding,
    // for example 26 counts at 500 mm/min.
    const std::int32_t moved = ctl.counters.*c.axis * c.sign;
    EXPECT_GT(moved, 0) << c.before;
    EXPECT_LE(moved, std::int32_t(2 * c.counts_per_slice + 1)) << c.before;
    EXPECT_FALSE(keyboard_masked());
  }
}

TEST_F(Corrections, JogMasksTheKeyboardOnlyWhileMoving) {
  // Only port writes logged from here on are examined, so those made during set-up do not count.
  const std::size_t before = pt::port_log().size();
  ext(kUp);
  keys("\x1b");
  release(kUp);
  jog_with_keys();
  std::string writes;
  for (std::size_t i = before; i < pt::port_log().size(); ++i)
    if (pt::port_log()[i].rfind("out 21 ", 0) == 0) writes += pt::port_log()[i].substr(7) + ";";
  // Exactly one pair of writes is expected: 02 sets the keyboard's mask bit for the move and 00
  // clears it afterwards.
  EXPECT_EQ(writes, "02;00;");
  EXPECT_EQ(plat::rtrim(cells(30, 2, 60)), "");  // the jog line is gone
}

// ------------------------------------------------------------ pause -------

TEST_F(Corrections, ThreeEscEndTheProgram) {
  ctl.flags.running = 1;
  ctl.resume = 1;
  ctl.modal.motion = 81;
  keys("\x1b\x1b\x1b");
  pause_dialog();
  EXPECT_EQ(ctl.stop_code, 1);
  EXPECT_EQ(ctl.flags.running, 0);
  EXPECT_EQ(ctl.resume, 0);
  EXPECT_EQ(ctl.modal.motion, 1);
  EXPECT_EQ(plat::rtrim(cells(6, 15, 48)), std::string("Конец программы!"_cp));
  EXPECT_EQ(plat::rtrim(cells(5, 15, 50)), "");
}

TEST_F(Corrections, JogInThePauseRestartsTheEscCount) {
  ctl.flags.running = 1;
  // The jog uses its own feed and direction, so the paused cycle's values are set to something
  // distinctive here to show that they are put back.
  ctl.modal.motion = 83;
  ctl.feed.current = 120;
  ctl.move.dir_x = 1;
  ctl.move.dir_z = 1;
  ctl.counters = {1000, 2000, -500};
  const std::size_t log_start = pt::port_log().size();
  keys("\x1b");
  ext(kF10);
  ext(kUp);  // a short jog in +X
  // The first Esc leaves the jog and only the other two reach the pause. With the one before F10
  // that makes three in the pause, but the count restarted at the jog, so Enter still resumes the
  // cycle.
  keys("\x1b\x1b\x1b\r");
  release(kUp);
  pause_dialog();
  // The position is restored at the end, so the counters alone cannot show that a jog took place;
  // the mask write in the port log does.
  bool jogged = false;  // the keyboard was masked for a jog move
  for (std::size_t i = log_start; i < pt::port_log().size(); ++i)
    jogged = jogged || pt::port_log()[i] == "out 21 02";
  EXPECT_TRUE(jogged);
  EXPECT_EQ(ctl.stop_code, 0);  // the cycle goes on
  EXPECT_EQ(ctl.flags.running, 1);
  // Back at the pause point, with the cycle's move as it was.
  EXPECT_EQ(ctl.counters.x, 1000);
  EXPECT_EQ(ctl.counters.y, 2000);
  EXPECT_EQ(ctl.counters.z, -500);
  EXPECT_EQ(ctl.modal.motion, 83);
  EXPECT_EQ(ctl.feed.current, 120);
  EXPECT_EQ(ctl.move.dir_x, 1);
  EXPECT_EQ(ctl.move.dir_z, 1);
  EXPECT_FALSE(keyboard_masked());
  EXPECT_EQ(plat::rtrim(cells(5, 15, 50)), "");
}

TEST_F(Corrections, PauseShowsItsKeysAndUnmasksTheKeyboard) {
  // The pause may be entered with the keyboard masked, and it has to unmask it before the
  // operator's keys can arrive.
  mask_keyboard();
  pt::set_idle_limit(2000);
  EXPECT_THROW(pause_dialog(), pt::InputExhausted);
  pt::set_idle_limit(100000);
  EXPECT_FALSE(keyboard_masked());
  EXPECT_EQ(cells(5, 15, 50),
            std::string("Enter_дальше, F10_движ, 3-ESC_выход, F12_шпиндель "_cp));
}

// ------------------------------------------------------------ sessions ---

class OperatorSession : public ::testing::Test {
 protected:
  void SetUp() override { root = ps::make_temp_dir(); }
  // Call this before run(), which starts the session on the files already under root.
  void program(std::string_view text) {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    std::ofstream(root + "/kalniro/saprfrez/program.dat", std::ios::binary) << text;
  }
  ps::SessionResult run(const std::string& script) {
    auto r = ps::run_session("millcnc", script, root);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  static std::string cells(const ps::SessionResult& r, std::string_view snap, int row, int col,
                           int n) {
    // The grid holds 30 rows of 80 cells without line breaks, and row and col count from 1: row 5,
    // column 1 is offset 320. A short grid yields an empty string, so the comparison fails instead
    // of substr throwing.
    const std::string g = ps::snap_grid(r.dir, snap);
    if (g.size() < 2400) return {};
    return g.substr(std::size_t((row - 1) * 80 + col - 1), std::size_t(n));
  }
  std::string root;
};

TEST_F(OperatorSession, DialogKeysSetD3) {
  const auto r = run(
      "sync\nkey F6\nkey Enter\nsync\nkey Enter\nsync\nkey Down\nkey Down\n"
      "key Backspace\ntype \"-2.5\"\nkey Enter\nsync\n"
      // The D word shows the corrector's radius.
      "key F1\nkey Enter\nsync\ntype \"D3\"\nkey Enter\nsync\nsnap typed\nkey Esc\nsync\n"
      // So does the window, opened again.
      "key F6\nkey Enter\nsync\nkey Enter\nsync\nsnap window\nkey Esc\nsync\nend\n");
  EXPECT_EQ(cells(r, "typed", 5, 1, 11), "D3   -2.500");
  EXPECT_EQ(cells(r, "window", 7, 67, 8), "D3  -2.5");
  EXPECT_EQ(cells(r, "window", 6, 67, 6), "D2   0");
}

TEST_F(OperatorSession, UpHeldInTheJogMovesXByTheTimeHeld) {
  const auto r = run(
      "sync\nkey F10\nsync\nsnap jog\npress Up\nwait 1000\nrelease Up\nsync\nsnap held\n"
      "key Esc\nsync\nsnap after\nend\n");
  EXPECT_EQ(cells(r, "jog", 30, 15, 14), std::string("XYZ выбор оси:"_cp));
  EXPECT_EQ(cells(r, "jog", 30, 29, 1), "X");
  EXPECT_EQ(cells(r, "jog", 4, 48, 4), " 500");
  // One second at 500 mm/min is 8.333 mm, give or take a slice of 0.05 mm.
  const double x = std::atof(cells(r, "held", 7, 3, 8).c_str());
  EXPECT_NEAR(x, 1000.0 * 500.0 / 60000.0, 0.16) << cells(r, "held", 7, 2, 9);
  EXPECT_EQ(cells(r, "held", 7, 25, 9), "Y   0.000");
  EXPECT_EQ(cells(r, "after", 30, 2, 60), std::string(60, ' '));
  EXPECT_EQ(cells(r, "after", 4, 48, 4), " 100");
  // The keyboard was masked for the move and unmasked after it.
  const std::string ports = ps::read_log(r.dir, "ports.log");
  // find gives the first write of each value, so the comparison also fails if an unmasking write
  // comes before the first masking one.
  const auto masked = ports.find("out 21 02"), unmasked = ports.find("out 21 00");
  EXPECT_NE(masked, std::string::npos);
  EXPECT_NE(unmasked, std::string::npos);
  EXPECT_LT(masked, unmasked);
}

// The Esc that interrupts the cycle only opens the pause and is not counted; three more are needed
// to end the program.
TEST_F(OperatorSession, ThreeEscInThePauseEndTheProgram) {
  program("N1G81X10Z-10R2Q5F100\r\nN2M2\r\n");
  const auto r = run(
      "sync\nkey F3\nkey Enter\nkey Esc\nsync\nsnap pause\n"
      "key Esc\nkey Esc\nsync\nsnap two\nkey Esc\nsync\nsnap ended\nend\n");
  EXPECT_EQ(cells(r, "pause", 5, 15, 49),
            std::string("Enter_дальше, F10_движ, 3-ESC_выход, F12_шпиндель"_cp));
  EXPECT_EQ(cells(r, "two", 5, 15, 5), "Enter");  // two Esc: still paused
  EXPECT_EQ(cells(r, "ended", 5, 15, 50), std::string(50, ' '));
  EXPECT_EQ(cells(r, "ended", 6, 16, 15), std::string("онец программы!"_cp));
  // Z 5.000 is where this same cycle stands when it is allowed to finish, so any other Z shows
  // that it stopped early.
  EXPECT_NE(cells(r, "ended", 7, 50, 9), "Z   5.000");  // the cycle was cut short
}

TEST_F(OperatorSession, EnterInThePauseFinishesTheCycle) {
  program("N1G81X10Z-10R2Q5F100\r\nN2M2\r\n");
  const auto r = run("sync\nkey F3\nkey Enter\nkey Esc\nsync\nkey Enter\nsync\nsnap done\nend\n");
  EXPECT_EQ(cells(r, "done", 7, 2, 9), "X  10.000");
  EXPECT_EQ(cells(r, "done", 7, 50, 9), "Z   5.000");
  // This message begins with a Latin K, while the one after three Esc begins with the Cyrillic
  // letter, so the two expected strings are not interchangeable.
  EXPECT_EQ(cells(r, "done", 6, 15, 16), std::string("Kонец программы!"_cp));
}

}  // namespace
