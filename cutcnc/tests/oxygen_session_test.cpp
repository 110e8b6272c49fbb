// The cutting oxygen's rule along every stop and resumption an operator
// has, as the port log and the screen show it: the flame is open only on
// the program's cut, a run that goes on inside a cut returns torch-off and
// pierces where the table stopped, and a resumption goes on with the
// program's repetitions and calls as they stood.
#include "session_support.h"

namespace {

using namespace cutcnc_test;

const char kReady[] = "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n";
const char kChooseLast[] = "key F5\nkey Enter\nsync\nkey Up\nkey Enter\nsync\n";
const char kEndMessage[] = "wait_text 6 15 \"Kонец программы!\" 3600000\n";
const char kF3[] = "key F3\nkey Enter\n";

// A rapid to X 10, M71, the cut to X 30.
const char kCut1[] = "%\r\nN2G91G1F600\r\nN4G0X10\r\nN6M71\r\nN8G1X20\r\nN10M74\r\nN12M2\r\n";
// M71, the cut X 0 -> 40 in two blocks.
const char kCut3[] = "%\r\nN2G91G1F600\r\nN4M71\r\nN6G1X20\r\nN8G1X20\r\nN10M74\r\nN12M2\r\n";

// Esc when the X read-out reads `x`.
std::string esc_at_x(const char* x, const char* snap) {
  return std::string("wait_text 7 50 \"") + x + "\" 3600000\nkey Esc\nsync\nsnap " + snap + "\n";
}
// F3 with the preheat held until the pierce has been seen.
std::string f3_pierce(const char* snap) {
  return std::string("key F3\nport_in 0x300 0x20\nkey Enter\nwait_text 6 15 \"Прогреваем\" 3600000\n") +
         "snap " + snap + "\nport_in 0x300 0\n";
}
// F10, Left held; "still" a second in (the jog has not moved yet while a
// stop sequence runs), "jogging" three seconds in.
const char kJog[] =
    "key F10\nkey Enter\nsync\nkey 5\nsync\npress Left\nwait 1000\nsnap still\nwait 2000\n"
    "snap jogging\nwait 500\nrelease Left\nwait 200\nsync\nkey Esc\nsync\n";

std::string position(const std::string& g) {
  return cells(g, 7, 2, 9) + "|" + cells(g, 7, 50, 9);
}
double read_out_x(const std::string& g) { return std::stod(cells(g, 7, 51, 8)); }
double read_out_y(const std::string& g) { return std::stod(cells(g, 7, 3, 8)); }
std::string mark(const std::string& g) { return cells(g, 10, 66, 1); }
const std::string kMarkOff = "?", kMarkOn(1, char(251));

// The virtual time at which the script's command `command` took effect
// (its first time after `after` ms).
long command_ms(const std::string& dir, const std::string& command, long after = -1) {
  for (const std::string& l : ps::lines(ps::read_log(dir, "session.log"))) {
    const std::size_t at = l.find(": " + command);
    int h, m, s, ms;
    if (at == std::string::npos || at + 2 + command.size() != l.size() ||
        std::sscanf(l.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4)
      continue;
    const long t = ((h * 60L + m) * 60L + s) * 1000L + ms;
    if (t > after) return t;
  }
  ADD_FAILURE() << "no command " << command;
  return -1;
}

bool open_byte(int a) { return a >= 0 && (a & 0x04) == 0; }

// Valve A as it stood at `ms` (the last write at or before it).
int valve_a_at(const std::vector<PortAccess>& log, long ms) {
  int a = -1;
  for (const PortAccess& p : log)
    if (p.dir == "out" && p.port == kPortA && p.ms <= ms) a = p.value;
  return a;
}

// The cutting oxygen opened by a write in (from, to).
bool opened_in(const std::vector<PortAccess>& log, long from, long to) {
  for (const PortAccess& p : log)
    if (p.dir == "out" && p.port == kPortA && p.ms > from && p.ms < to && open_byte(p.value))
      return true;
  return false;
}

// The times of the timer writes made with the cutting oxygen open.
std::vector<long> rapids_with_oxygen(const std::vector<PortAccess>& log) {
  std::vector<long> out;
  int a = 0xFF;
  for (const PortAccess& p : log) {
    if (p.dir != "out") continue;
    if (p.port == kPortA) a = p.value;
    if (p.port == kTimer && open_byte(a)) out.push_back(p.ms);
  }
  return out;
}

class OxygenRule : public CutSession {
 protected:
  ps::SessionResult cut(const char* program, const std::string& script) {
    store("ZZCUT.SOR", program);
    return run(std::string(kReady) + kChooseLast + script + "end\n");
  }
};

// CUT3 stopped in its second block and gone back over the whole history:
// a jog, then F3 (with or without F11 before the jog).  The flame never
// leaves Y 0: it is closed before the jog moves, the table returns to X 0
// Y 0 torch-off, pierces there and cuts to X 40.
TEST_F(OxygenRule, AfterGoingBackOverTheWholeHistoryAJogIsReturnedFromAndPierced) {
  for (const char* f11 : {"", "key F11\nsync\n"}) {
    SCOPED_TRACE(*f11 ? "F11 first" : "no F11");
    const auto r = cut(kCut3, std::string(kF3) + esc_at_x("X   30.00", "stopped") +
                                  "key F2\nkey Enter\nwait_text 7 50 \"X    0.00\" 3600000\nsync\n"
                                  "snap back\n" + f11 + kJog + f3_pierce("pierce") + kEndMessage +
                                  "sync\nsnap done\n");
    const auto log = port_log(r.dir);
    EXPECT_EQ(position(grid(r, "back")), "Y    0.00|X    0.00");
    const std::string still = grid(r, "still"), jogging = grid(r, "jogging");
    // Without F11 the jog's first move waits for the stop sequence.
    if (!*f11) {
      EXPECT_EQ(position(still), "Y    0.00|X    0.00");
    }
    EXPECT_FALSE(open_byte(valve_a_at(log, command_ms(r.dir, "snap still"))));
    EXPECT_LT(read_out_y(jogging), -5.0);
    EXPECT_EQ(mark(jogging), kMarkOff);
    EXPECT_FALSE(opened_in(log, command_ms(r.dir, "snap still"), command_ms(r.dir, "snap pierce")));
    EXPECT_EQ(position(grid(r, "pierce")), "Y    0.00|X    0.00");
    EXPECT_EQ(position(grid(r, "done")), "Y    0.00|X   40.00");
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
  }
}

// CUT1 stopped in its cut, going back stopped with Esc: the oxygen closes at
// once and stays closed standing and jogged; F3 pierces again where going
// back stopped and cuts to X 30.
TEST_F(OxygenRule, GoingBackStoppedClosesTheOxygenAtOnce) {
  const auto r = cut(kCut1, std::string(kF3) + esc_at_x("X   25.00", "stopped") +
                                "key F2\nkey Enter\n" + esc_at_x("X   15.00", "standing") + kJog +
                                f3_pierce("pierce") + kEndMessage + "sync\nsnap done\n");
  const auto log = port_log(r.dir);
  const std::string standing = grid(r, "standing");
  EXPECT_GT(read_out_x(standing), 10.0);
  EXPECT_LT(read_out_x(standing), 20.0);
  EXPECT_EQ(mark(standing), kMarkOff);
  EXPECT_EQ(mark(grid(r, "jogging")), kMarkOff);
  // Valve A at C4h within the stop sequence's first steps after the Esc.
  const long esc = command_ms(r.dir, "key Esc", command_ms(r.dir, "snap stopped"));
  EXPECT_EQ(valve_a_at(log, esc + 150), 0xC4);
  EXPECT_FALSE(opened_in(log, esc + 150, command_ms(r.dir, "snap pierce")));
  EXPECT_EQ(position(grid(r, "pierce")), position(standing));
  EXPECT_EQ(position(grid(r, "done")), "Y    0.00|X   30.00");
}

// CUT1 stopped at X 25 and gone back to X 10, where the oxygen the going
// back opened is still on: F7 "1", F5 picking the program again (and F3),
// a typed G0Y10 or PgUp held on along the cut each close it before the
// table moves.
TEST_F(OxygenRule, NoMoveOffTheCutRunsWithTheProgramsOxygen) {
  struct Case {
    const char* what;
    std::string after;
  };
  const Case cases[] = {
      {"F7 1", "key F7\nkey Enter\nsync\ntype \"1\\n\"\nwait 8000\nsync\nsnap after\n"},
      {"F5 again", std::string(kChooseLast) + "snap after\n" + kF3 + kEndMessage},
      {"typed G0Y10",
       "key F1\nkey Enter\nsync\ntype \"G0Y10\\n\"\nwait 8000\nsync\nsnap after\nkey Esc\nsync\n"},
      {"PgUp held along the cut",
       "press PgUp\nwait_text 7 50 \"X   30.00\" 3600000\nsnap after\nrelease PgUp\nwait 500\nsync\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cut(kCut1, std::string(kF3) + esc_at_x("X   25.00", "stopped") +
                                  "key F2\nkey Enter\nwait_text 7 50 \"X   10.00\" 3600000\nsync\n"
                                  "snap back\n" + c.after);
    const auto log = port_log(r.dir);
    // Going back ended where the cut began, the oxygen still on.
    EXPECT_EQ(position(grid(r, "back")), "Y    0.00|X   10.00");
    EXPECT_EQ(mark(grid(r, "back")), kMarkOn);
    const long back = command_ms(r.dir, "snap back");
    bool timer_after = false;
    for (const PortAccess& p : log) timer_after = timer_after || (p.port == kTimer && p.ms > back);
    EXPECT_TRUE(timer_after);
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
    EXPECT_EQ(mark(grid(r, "after")), kMarkOff);
  }
}

// Stopped between blocks inside a cut, or with the resume state kept, F3
// makes the rest of the cut with the oxygen open and ends at the cut's end.
TEST_F(OxygenRule, EveryWayBackIntoTheCutPiercesAndCutsTheRest) {
  struct Case {
    const char* what;
    const char* program;
    std::string stop;     // up to the F3 that goes on
    std::string go_on;    // after that F3's Enter, up to "mid"
    const char* mid_x;    // the read-out during the rest of the cut
    const char* end;
  };
  const char kCut1M1[] =
      "%\r\nN2G91G1F600\r\nN4G0X10\r\nN6M71\r\nN7G1X10\r\nN8M1\r\nN9G1X10\r\nN10M74\r\nN12M2\r\n";
  const Case cases[] = {
      {"M1 with Esc", kCut1M1,
       std::string(kF3) + "wait_text 6 15 \"Tехнологиеский останов!\" 3600000\nkey Esc\nsync\n",
       "sync\nkey Enter\n", "X   25.00", "Y    0.00|X   30.00"},
      {"F5 left with Esc", kCut1,
       std::string(kF3) + esc_at_x("X   25.00", "stopped") + "key F5\nkey Enter\nsync\nkey Esc\nsync\n",
       "", "X   28.00", "Y    0.00|X   30.00"},
      {"F7 5", kCut1, "key F7\nkey Enter\nsync\ntype \"5\\n\"\nwait 8000\nsync\n", "", "X   20.00",
       "Y    0.00|X   30.00"},
      {"Down held over the whole history", kCut3,
       std::string(kF3) + esc_at_x("X   30.00", "stopped") +
           "press PgDn\nwait 3000\nrelease PgDn\nwait 500\nsync\n",
       "", "X   10.00", "Y    0.00|X   40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cut(c.program, c.stop + "snap before\n" + kF3 + c.go_on + "wait_text 7 50 \"" +
                                      c.mid_x + "\" 3600000\nsnap mid\n" + kEndMessage +
                                      "sync\nsnap done\n");
    const auto log = port_log(r.dir);
    EXPECT_NE(mark(grid(r, "before")), kMarkOn);
    EXPECT_TRUE(open_byte(valve_a_at(log, command_ms(r.dir, "snap mid"))));
    EXPECT_EQ(mark(grid(r, "mid")), kMarkOn);
    EXPECT_EQ(position(grid(r, "done")), c.end);
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
  }
}

// A resumption goes on with the repetitions and calls as they stood when
// the move it takes up ran.
TEST_F(OxygenRule, AResumptionKeepsTheRepetitionsAndCalls) {
  const char kRepeat[] =
      "%\r\nN2G91G1F600\r\nN4G0X10\r\nN6M71\r\nN8H305\r\nN10G1X0.5Y0\r\nN12M20\r\nN14M74\r\nN16M2\r\n";
  const char kTwoCalls[] =
      "%\r\nN2G91G1F600\r\nN4G0X10\r\nN6M71\r\nN8P1\r\nN10P1\r\nN12M74\r\nN14M2\r\n"
      "%1\r\nN20G1X10\r\nN22G1X5\r\nN24M29\r\n";
  const std::string kBackAll = "key F2\nkey Enter\nwait_text 7 50 \"X   10.00\" 3600000\nsync\n";
  struct Case {
    const char* what;
    const char* program;
    const char* stop_x;
    std::string back;
    const char* end;
  };
  const Case cases[] = {
      {"H305 back to X 10", kRepeat, "X  155.00", kBackAll, "Y    0.00|X  162.50"},
      {"H305 back stopped at X 105", kRepeat, "X  155.00",
       "key F2\nkey Enter\n" + esc_at_x("X  105.00", "halfway"), "Y    0.00|X  162.50"},
      {"a second call gone back over", kTwoCalls, "X   30.00", kBackAll, "Y    0.00|X   40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cut(c.program, std::string(kF3) + esc_at_x(c.stop_x, "stopped") + c.back +
                                      kF3 + kEndMessage + "sync\nsnap done\n");
    EXPECT_EQ(position(grid(r, "done")), c.end);
  }
}

// The oxygen the operator opened with F12 stays open for his jog, but no
// rapid of a program runs with it, and Ins, which clears the oxygen flag,
// closes it first.
TEST_F(OxygenRule, TheOperatorsOxygenStaysHisExceptForARapidAndIns) {
  {
    const auto r = cut("G91G0X10\r\nM2\r\n", "key F12\nsync\n" + std::string(kJog) + "snap jogged\n" +
                                                   kF3 + kEndMessage + "sync\nsnap done\n");
    const auto log = port_log(r.dir);
    EXPECT_LT(read_out_y(grid(r, "jogging")), -5.0);
    EXPECT_EQ(mark(grid(r, "jogging")), kMarkOn);
    EXPECT_TRUE(open_byte(valve_a_at(log, command_ms(r.dir, "snap jogged"))));
    EXPECT_EQ(cells(grid(r, "done"), 7, 50, 9), "X   10.00");
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
  }
  {
    const auto r = cut("G91G0X10\r\nM2\r\n", "key F12\nsync\nkey Ins\nsync\nsnap zero\nwait 100\n");
    EXPECT_EQ(mark(grid(r, "zero")), kMarkOff);
    EXPECT_EQ(valve_a_at(port_log(r.dir), command_ms(r.dir, "snap zero")), 0xC4);
  }
}

// A drawing (F4) opens no valve, so it leaves the oxygen flag as the valve
// stands: the operator's oxygen opened before it is still known to be open,
// and the program's rapid after it closes it; a drawing that passed an M71
// without its M74 leaves the oxygen closed, and the cut after it pierces.
TEST_F(OxygenRule, ADrawingLeavesTheOxygenAsTheValveStands) {
  struct Case {
    const char* what;
    const char* program;
    const char* before;
    // The drawing's end, where F3 pierces, the read-out mid-cut, the end.
    const char *drawn, *pierce, *mid_x, *done;
  };
  const char kNoM74[] = "%\r\nN2G91G1F600\r\nN6M71\r\nN8G1X20\r\nN12M2\r\n";
  const Case cases[] = {
      {"the operator's oxygen through a drawing", kCut1, "key F12\nsync\n", "Y    0.00|X   30.00",
       "Y    0.00|X   40.00", "X   50.00", "Y    0.00|X   60.00"},
      {"a drawing's M71 without M74", kNoM74, "", "Y    0.00|X   20.00", "Y    0.00|X   20.00",
       "X   30.00", "Y    0.00|X   40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cut(c.program, std::string(c.before) +
                                      "key F4\nkey Enter\nsync\nkey Space\nsync\nsnap drawn\n" +
                                      f3_pierce("pierce") + "wait_text 7 50 \"" + c.mid_x +
                                      "\" 3600000\nsnap mid\n" + kEndMessage + "sync\nsnap done\n");
    const auto log = port_log(r.dir);
    EXPECT_EQ(position(grid(r, "drawn")), c.drawn);
    EXPECT_EQ(position(grid(r, "pierce")), c.pierce);
    EXPECT_TRUE(open_byte(valve_a_at(log, command_ms(r.dir, "snap mid"))));
    EXPECT_EQ(mark(grid(r, "mid")), kMarkOn);
    EXPECT_EQ(position(grid(r, "done")), c.done);
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
  }
}

// A typed N picks the line the run goes on from: the program's text before
// it says whether that is inside the cut.  Picked after the M74 of a cut
// stopped midway, the feed move there (at Fmax, so its timer writes show)
// runs torch-off (from the block's own start, X 20, as a typed N leaves
// it); picked inside a cut the run has not reached, it pierces
// where the table stands and cuts with the oxygen open.
TEST_F(OxygenRule, ABrowsedLineGoesOnCuttingAsTheProgramHasIt) {
  struct Case {
    const char* what;
    const char* program;
    std::string before;  // up to the typed N
    const char* line;    // the line picked
    std::string go_on;   // F3 up to the end message
    const char* end;
  };
  const char kAfterM74[] = "%\r\nN2G91G1F600\r\nN4M71\r\nN6G1X20\r\nN8M74\r\nN10G1F4000X20\r\nN12M2\r\n";
  const Case cases[] = {
      {"past the M74", kAfterM74, std::string(kF3) + esc_at_x("X   10.00", "stopped"), "N6",
       std::string(kF3) + "wait 200\nsnap mid\n", "Y    0.00|X   40.00"},
      {"into the cut", kCut3, "", "N5", f3_pierce("pierce") + "wait 500\nsnap mid\n",
       "Y    0.00|X   20.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = cut(c.program, c.before + "key F1\nkey Enter\nsync\ntype \"" + c.line +
                                      "\\n\"\nsync\nkey Esc\nsync\nsnap picked\n" + c.go_on +
                                      kEndMessage + "sync\nsnap done\n");
    const auto log = port_log(r.dir);
    const bool inside = std::string(c.line) == "N5";
    EXPECT_EQ(open_byte(valve_a_at(log, command_ms(r.dir, "snap mid"))), inside);
    EXPECT_EQ(mark(grid(r, "mid")), inside ? kMarkOn : kMarkOff);
    EXPECT_EQ(position(grid(r, "done")), c.end);
    EXPECT_TRUE(rapids_with_oxygen(log).empty());
  }
}

}  // namespace
