// The valves and the torch as the port log shows them: the set-up, gas on,
// all off, the pierce with its pressure checks and preheat, the stop, the
// feed-correction timer bytes and every way out leaving the valves off.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session_support.h"

namespace {

using namespace cutcnc_test;

const std::vector<Step> kSetup = {
    {kControl1, 0x92, -1}, {kControl2, 0x92, -1}, {kPortA, 0xFF, -1}, {kPortB, 0xFF, -1}};
const std::vector<Step> kGasOn = {{kPortA, 0xF6, 1000}, {kPortA, 0xF4, -1}};
// The pierce from gas on (A F4, B FF) with the preheat over at once.
const std::vector<Step> kPierce = {
    {kPortB, 0xFF, 20},  {kPortB, 0xDF, 100}, {kPortB, 0xFF, 10},  {kPortA, 0xF4, 20},
    {kPortA, 0xF0, 100}, {kPortB, 0xEF, 10},  {kPortA, 0xB0, 10},  {kPortB, 0xFF, 510},
    {kPortB, 0xF0, 50},  {kPortB, 0xFF, 10},  {kPortB, 0xDF, 100}, {kPortB, 0xFF, -1}};
// The stop from a cut (A B0, B FF).
const std::vector<Step> kStop = {
    {kPortB, 0xEF, 10}, {kPortA, 0x80, 20}, {kPortA, 0x84, 20},   {kPortA, 0xC4, 20},
    {kPortB, 0xEF, 10}, {kPortB, 0xFF, 2020}, {kPortB, 0xF0, 100}, {kPortB, 0xFF, -1}};

const char kGasOnKeys[] = "sync\nkey End\nsync\nkey Enter\nsync\n";
// The pierce, the cutting oxygen on, and a wait that does not end.
const std::string kCutThenWait = std::string(kGasOnKeys) +
                                 "key F12\nsync\nsnap cutting\n"
                                 "wait_text 1 1 \"never\" 86400000\n";

TEST_F(CutSession, StartUpSetsThePortsUp) {
  const auto r = run("sync\nend\n");
  const auto w = writes(port_log(r.dir), {kControl1, kControl2, kPortA, kPortB});
  expect_steps(w, 0, kSetup, "set-up");
}

TEST_F(CutSession, GasOnAskedForAndASecondEndDoesNothing) {
  const auto r = run(std::string(kGasOnKeys) + "key End\nsync\nsnap after\nend\n");
  const auto w = writes(port_log(r.dir), {kPortA, kPortB});
  // Set-up, gas on, and at the end of the run the valves off.
  ASSERT_EQ(w.size(), 2u + kGasOn.size() + 2u);
  expect_steps(w, 2, kGasOn, "gas on");
  EXPECT_EQ(cells(grid(r, "after"), 6, 15, 10), std::string(10, ' '));
}

TEST_F(CutSession, GasOnRefusedWithAnyOtherKey) {
  const auto r = run("sync\nkey End\nsync\nkey Esc\nsync\nend\n");
  EXPECT_EQ(writes(port_log(r.dir), {kPortA, kPortB}).size(), 4u);  // set-up and exit
}

TEST_F(CutSession, AllOffWithAndWithoutTheQuestion) {
  // Without gas: no question.
  {
    const auto r = run("sync\nkey Home\nsync\nend\n");
    const auto w = writes(port_log(r.dir), {kPortA, kPortB});
    expect_steps(w, 2,
                 {{kPortA, 0xCF, 20}, {kPortA, 0xCF, 20}, {kPortA, 0xCF, 20}, {kPortA, 0xCF, 1000},
                  {kPortA, 0xCF, 200}, {kPortB, 0xFF, 10}, {kPortB, 0xEF, 100}, {kPortB, 0xFF, -1}},
                 "all off");
  }
  // With gas: Enter confirms, the question on row 6 first.
  {
    const auto r = run(std::string(kGasOnKeys) + "key Home\nsync\nsnap ask\nkey Enter\nsync\nend\n");
    EXPECT_EQ(cells(grid(r, "ask"), 6, 15, 48),
              std::string("Подтвеpдите ВЫКЛючение газа, воздуха и кислорода!"_cp).substr(0, 48));
    const auto w = writes(port_log(r.dir), {kPortA, kPortB});
    expect_steps(w, 4,
                 {{kPortA, 0xC4, 20}, {kPortA, 0xC4, 20}, {kPortA, 0xC4, 20}, {kPortA, 0xC6, 1000},
                  {kPortA, 0xCF, 200}, {kPortB, 0xFF, 10}, {kPortB, 0xEF, 100}, {kPortB, 0xFF, -1}},
                 "all off after gas");
  }
}

TEST_F(CutSession, PierceWithoutPressureIsRefused) {
  struct Case {
    int status;
    const char* message;
  };
  const Case cases[] = {{0x40, "Нет давления кислорода!"}, {0x10, "Нет давления газа!"}};
  for (const Case& c : cases) {
    const auto r = run(std::string(kGasOnKeys) + "port_in 0x300 " + std::to_string(c.status) +
                       "\nkey F12\nsync\nsnap refused\nend\n");
    const std::string m = plat::from_utf8(c.message);
    EXPECT_EQ(cells(grid(r, "refused"), 6, 15, int(m.size())), m);
    // Set-up, gas on, exit: nothing for the pierce.
    EXPECT_EQ(writes(port_log(r.dir), {kPortA, kPortB}).size(), 4u + kGasOn.size());
  }
}

TEST_F(CutSession, PierceAndStopSequences) {
  const auto r = run(std::string(kGasOnKeys) + "key F12\nsync\nsnap cutting\nkey F11\nsync\nend\n");
  const auto w = writes(port_log(r.dir), {kPortA, kPortB});
  expect_steps(w, 4, kPierce, "pierce");
  expect_steps(w, 4 + kPierce.size(), kStop, "stop");
  // The cutting-oxygen mark was a check mark while cutting.
  EXPECT_EQ(cells(grid(r, "cutting"), 10, 66, 1), std::string(1, char(251)));
}

TEST_F(CutSession, PreheatEndsOnTheStatusBit) {
  // The preheat is not over (20h) until the script says so, 5 s on.
  const auto r = run(std::string("port_in 0x300 0x20\n") + kGasOnKeys +
                     "key F12\nwait 5000\nport_in 0x300 0\nwait 1000\nsync\nend\n");
  const auto w = writes(port_log(r.dir), {kPortA, kPortB});
  ASSERT_GE(w.size(), 9u);
  EXPECT_EQ(w[7].value, 0xF4);  // A set 30h: the preheat begins
  EXPECT_EQ(w[8].value, 0xF0);  // A clear 04h: cutting oxygen on
  // The script's wait began with the key, 130 ms of set-up steps before.
  const long preheat = w[8].ms - w[7].ms;
  EXPECT_GT(preheat, 4800);
  EXPECT_LT(preheat, 5100);
}

TEST_F(CutSession, PreheatGoesOnPastItsTimeWhileTheGasPressureIsGood) {
  // S is 30 s; with bit 10h at 0 the preheat does not end by time.  The gas
  // bit turning 1 after 40 s ends it.
  const auto r = run(std::string("port_in 0x300 0x20\n") + kGasOnKeys +
                     "key F12\nwait 40000\nport_in 0x300 0x30\nwait 1000\nsync\nend\n");
  const auto w = writes(port_log(r.dir), {kPortA, kPortB});
  ASSERT_GE(w.size(), 9u);
  const long preheat = w[8].ms - w[7].ms;
  EXPECT_GT(preheat, 39800);
  EXPECT_LT(preheat, 40100);
}

TEST_F(CutSession, PierceKeyWithTheGasOffShowsTheMessage) {
  const auto r = run("sync\nkey F12\nsync\nsnap off\nend\n");
  const std::string m = plat::from_utf8("НЕ включены газ, ксилород подогрева и воздух!");
  EXPECT_EQ(cells(grid(r, "off"), 6, 15, int(m.size())), m);
  EXPECT_EQ(writes(port_log(r.dir), {kPortA, kPortB}).size(), 4u);
}

TEST_F(CutSession, FeedCorrectionTimerBytesAndPercentages) {
  std::string script = "sync\nkey \"-\"\nsync\nsnap one\n";
  for (int i = 0; i < 20; ++i) script += "key \"-\"\nsync\n";
  script += "snap most\n";
  for (int i = 0; i < 28; ++i) script += "key \"+\"\nsync\n";
  script += "snap least\nend\n";
  const auto r = run(script);
  const auto t = writes(port_log(r.dir), {kTimer});
  ASSERT_EQ(t.size(), 2u * 49);
  const auto count = [&](std::size_t press) { return t[2 * press].value + 256 * t[2 * press + 1].value; };
  struct Case {
    std::size_t press;
    int count;
  };
  // 1000 x (1 + factor): one "-", the twentieth and a twenty-first (clamped
  // at 1.0), then "+" down to -0.335 and past it.
  const Case cases[] = {{0, 1050}, {19, 2000}, {20, 2000}, {21, 1950}, {47, 665}, {48, 665}};
  for (const Case& c : cases) EXPECT_EQ(count(c.press), c.count) << "press " << c.press;
  EXPECT_EQ(cells(grid(r, "one"), 4, 42, 3), "95 ");
  EXPECT_EQ(cells(grid(r, "most"), 4, 42, 3), "50 ");
  EXPECT_EQ(cells(grid(r, "least"), 4, 42, 4), "150 ");
}

TEST_F(CutSession, TypedEndOfProgramLeavesTheValvesOff) {
  const auto r = run(std::string(kGasOnKeys) + "key F1\nkey Enter\nsync\ntype \"M99\\n\"\nsync\n");
  const auto w = writes(port_log(r.dir), {kPortA, kPortB});
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[w.size() - 2].port, kPortA);
  EXPECT_EQ(w[w.size() - 2].value, 0xFF);
  EXPECT_EQ(w.back().port, kPortB);
  EXPECT_EQ(w.back().value, 0xFF);
  EXPECT_NE(ps::read_log(r.dir, "session.log").find("ended"), std::string::npos);
}

// The port log holds every write up to the end (the whole pierce, the
// cutting oxygen on) and ends with both valves written FFh.
void expect_valves_off_after_the_pierce(const std::string& dir) {
  const auto w = writes(port_log(dir), {kPortA, kPortB});
  // The set-up's and the gas's valve writes, the pierce, the two of the end.
  ASSERT_EQ(w.size(), 2u + kGasOn.size() + kPierce.size() + 2u) << ps::read_log(dir, "session.log");
  expect_steps(w, 2u + kGasOn.size(), kPierce, "pierce");
  // Valve A's last byte before the end: the cutting oxygen on.
  int last_a = -1;
  for (std::size_t i = 0; i + 2 < w.size(); ++i)
    if (w[i].port == kPortA) last_a = w[i].value;
  EXPECT_EQ(last_a, 0xB0);
  const std::vector<std::string> lines = ps::lines(ps::read_log(dir, "ports.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(" out 306 FF"), std::string::npos) << lines[lines.size() - 2];
  EXPECT_NE(lines.back().find(" out 308 FF"), std::string::npos) << lines.back();
}

// Every signal that ends a process, sent while the cutting oxygen is on:
// the ending ones end the program in order, a fault writes the two all-off
// bytes and the port log out before the process dies of it.  Either way the
// log holds every write up to the signal (the whole pierce) and ends with
// both valves written FFh.
TEST_F(CutSession, EverySignalThatEndsTheProgramLeavesTheValvesOff) {
  enum End { InOrder, Fault, TimeLimit };
  struct Case {
    int sig;
    const char* name;
    End end;
  };
  // An end in order used to exit with status 0; the program now dies of the
  // signal after it, as a parent must see.
  const Case cases[] = {
      {SIGHUP, "SIGHUP", InOrder},       {SIGINT, "SIGINT", InOrder},
      {SIGQUIT, "SIGQUIT", InOrder},     {SIGTERM, "SIGTERM", InOrder},
      {SIGPIPE, "SIGPIPE", InOrder},     {SIGUSR1, "SIGUSR1", InOrder},
      {SIGUSR2, "SIGUSR2", InOrder},     {SIGXCPU, "SIGXCPU", InOrder},
      {SIGXFSZ, "SIGXFSZ", InOrder},     {SIGVTALRM, "SIGVTALRM", InOrder},
      {SIGPROF, "SIGPROF", InOrder},     {SIGPWR, "SIGPWR", InOrder},
      {SIGIO, "SIGIO", InOrder},         {SIGSTKFLT, "SIGSTKFLT", InOrder},
      {SIGRTMIN, "SIGRTMIN", InOrder},   {SIGRTMIN + 3, "SIGRTMIN+3", InOrder},
      {SIGRTMAX, "SIGRTMAX", InOrder},
      // In a scripted session the alarm is the session's real-time limit,
      // which ends the program at once (status 4), the valves off first.
      {SIGALRM, "SIGALRM", TimeLimit},
      {SIGABRT, "SIGABRT", Fault},       {SIGSEGV, "SIGSEGV", Fault},
      {SIGTRAP, "SIGTRAP", Fault},       {SIGSYS, "SIGSYS", Fault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EndedCut e = run_ended_from_outside(root, kCutThenWait, c.sig);
    ASSERT_TRUE(e.cutting);
    if (c.end == InOrder) {
      expect_ended_in_order_by(e, c.sig, c.name);
    } else if (c.end == TimeLimit) {
      EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 4) << e.status;
    } else {
#if defined(__SANITIZE_ADDRESS__)
      // The sanitizer's own handler takes a segmentation fault after ours.
      if (c.sig == SIGSEGV) {
        EXPECT_FALSE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << e.status;
      } else
#endif
      {
        EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == c.sig) << e.status;
      }
    }
    expect_valves_off_after_the_pierce(e.dir);
  }
}

// A CPU-time limit that nobody sends: its SIGXCPU ends the cut in order.
TEST_F(CutSession, ACpuTimeLimitEndsTheCutWithTheValvesOff) {
  // The session's wait spins on the virtual clock, so the seconds come.
  const EndedCut e = run_ended_from_outside(root, kCutThenWait, 0, RLIMIT_CPU, 3);
  ASSERT_TRUE(e.cutting);
  expect_ended_in_order_by(e, SIGXCPU, "SIGXCPU");
  expect_valves_off_after_the_pierce(e.dir);
}

}  // namespace
