// Scripted sessions, run in-process: a test plays the program (its polls)
// and the script's end is caught through the exit hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "runtime.h"

namespace {

namespace pt = plat::testing;
namespace rt = plat::rt;

// Carries the exit status up the stack in place of a real process exit, so the test process lives
// on and can check it.
struct SessionEnd {
  int status;
};

// Throwing leaves the platform call that ended the run, and with it the rest of the test's loop
// body: whatever the body would have done later in that pass does not happen.
void throw_end(int status) { throw SessionEnd{status}; }

// A file that cannot be opened reads as an empty string, so a missing log or snapshot shows up as
// a failed expectation and not as an exception.
std::string read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Each test gets a fresh headless platform and a session directory of its own. The test supplies
// the polls, and since the waits run on the virtual clock, even a script's long waits cost little
// real time.
class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = pt::init_headless("probe");
    // The session directory is a sibling of the root: a root /tmp/abc gives
    // /tmp/abc/../abc-session. The path goes through the root, so the root has to exist for it to
    // resolve.
    dir_ = root_ + "/../" + std::filesystem::path(root_).filename().string() + "-session";
    std::filesystem::create_directories(dir_);
    // Set before a session is opened, because session_open itself ends the run when the script is
    // bad.
    rt::set_exit_hook(throw_end);
    plat::screen_mode();
  }
  void TearDown() override {
    // The session is closed while its directory still exists and before the hook is taken away.
    rt::session_close();
    rt::set_exit_hook(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void open(const std::string& script) {
    // The stream is a temporary, so the script is flushed and closed by the end of this statement,
    // before session_open reads it. A state file that a test has put in the directory beforehand
    // is left as it is.
    std::ofstream(dir_ + "/script.txt", std::ios::binary) << script;
    rt::session_open(dir_);
  }
  // Runs `body` once per program loop until the script ends the run;
  // returns the status (-1 when it had not ended after `loops`).
  template <class F>
  int run(F body, int loops = 100000) {
    // The cap on loops turns a script that never finishes into a -1 instead of a hanging test. The
    // session stays open after a -1, so a test may call this again and go on with the same script.
    try {
      for (int i = 0; i < loops; ++i) body(i);
    } catch (const SessionEnd& e) {
      return e.status;
    }
    return -1;
  }
  std::string root_, dir_;
};

// ---------------------------------------------------------------- parsing --

TEST(ScriptParse, CommandsAndErrors) {
  struct Case {
    const char* script;
    std::size_t commands;  // when it parses
    const char* error;     // "" when it parses, else a part of the message
  };
  // The good rows also fix the accepted number forms: decimal, 0x379, 3FBh and &H92. The bad rows
  // sit just past a limit where there is one, such as column 640 of 0..639, row 31 of 1..30 and
  // value 256 of 0..255.
  const std::vector<Case> cases = {
      {"", 0, ""},
      {"# comment\n\n   \n", 0, ""},
      {"key Esc\nkey \"x\"\nkey f12\ntype \"ab\"\r\n", 4, ""},
      {"press Up\nrelease Up\npress LShift\nmouse 0 0\nmouse 639 479\n", 5, ""},
      {"down left\nup right\nclick 1 2\nclick 3 4 right\n", 4, ""},
      {"wait 0\nsync\nwait_text 30 80 \"x\"\nwait_text 1 1 \"x\" 10\n", 4, ""},
      {"wait_program millcnc\nwait_program millcad 200\n", 2, ""},
      {"port_in 0x379 0x40\nport_in 889 255\nport_in 3FBh &H92\n", 3, ""},
      {"time 08:30:00\nsnap after_1.a\nend\n", 3, ""},
      {"key Foo", 0, "line 1: unknown key name"},
      {"key \"ab\"", 0, "one character"},
      {"key", 0, "takes 1"},
      {"type abc", 0, "quoted"},
      {"type \"abc", 0, "unterminated"},
      {"sync\nmouse 10", 0, "line 2:"},
      {"mouse 640 0", 0, "not a number in 0..639"},
      {"mouse -1 0", 0, "not a number"},
      {"click 1 2 middle", 0, "left or right"},
      {"down", 0, "takes 1"},
      {"wait_text 31 1 \"x\"", 0, "1..30"},
      {"wait_text 1 1 x", 0, "quoted"},
      {"wait soon", 0, "not a number"},
      {"port_in 0x379 256", 0, "0..255"},
      {"time 25:00:00", 0, "hh:mm:ss"},
      {"snap ../x", 0, "snap name"},
      {"snap a/b", 0, "snap name"},
      {"end now", 0, "takes 0"},
      {"frobnicate", 0, "unknown command"},
  };
  for (const Case& c : cases) {
    std::vector<rt::Command> cmds;
    std::string error;
    const bool ok = rt::parse_script(c.script, cmds, error);
    if (*c.error == '\0') {
      EXPECT_TRUE(ok) << c.script << ": " << error;
      EXPECT_EQ(cmds.size(), c.commands) << c.script;
    } else {
      EXPECT_FALSE(ok) << c.script;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.script << ": " << error;
    }
  }
}

TEST(ScriptParse, QuotedTextEscapesAndCodePage) {
  std::vector<rt::Command> cmds;
  std::string error;
  // After the C++ escapes are removed, the script's first line reads type "a\"b\\c\n". Its \n has
  // to come out as a carriage return, the byte the Enter key gives, and the Cyrillic word as code
  // page bytes.
  ASSERT_TRUE(rt::parse_script("type \"a\\\"b\\\\c\\n\"\ntype \"Привет\"\n", cmds, error)) << error;
  EXPECT_EQ(cmds[0].text, "a\"b\\c\r");
  EXPECT_EQ(cmds[1].text, std::string("Привет"_cp));
}

// -------------------------------------------------------------- semantics --

TEST_F(Script, TypeLosesNothingWhateverThePollingPattern) {
  const std::string text = "The quick brown fox jumps over the lazy dog 0123456789";
  open("type \"" + text + "\"\nend\n");
  std::string got;
  std::size_t most = 0;
  const int status = run([&](int i) {
    // A program that looks at the keyboard three times per key it takes.
    (void)plat::key_waiting();
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    plat::mouse_driver(ax, bx, cx, dx);
    // Measured before the key is taken, when the buffer is at its fullest. Keys are taken on every
    // second pass only, so a script that fed characters by the number of polls would show more
    // than one here.
    most = std::max(most, rt::key_buffer_size());
    if (i % 2 == 0) got += plat::inkey();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, text);
  EXPECT_LE(most, 1u);
}

TEST_F(Script, EachKeyWaitsUntilTheOneBeforeWasTaken) {
  std::string script;
  for (int i = 0; i < 20; ++i) script += "key \"" + std::string(1, static_cast<char>('a' + i)) + "\"\n";
  script += "key F1\nkey Enter\nend\n";
  open(script);
  std::string got;
  const int status = run([&](int i) {
    // Six passes in seven poll the clock without taking a key, so a waiting key has to survive
    // them and hold back the next one.
    if (i % 7 == 0) got += plat::inkey();
    else (void)plat::timer();
  });
  EXPECT_EQ(status, 0);
  // F1 reads as a zero byte followed by ';'. The zero is added as a counted string because a plain
  // literal would end at it.
  EXPECT_EQ(got, "abcdefghijklmnopqrst" + std::string(1, '\0') + ";\r");
}

TEST_F(Script, ClickIsHeldUntilTheProgramSawTheButtonDown) {
  open("click 100 50\nsync\n");
  // The program only reads keys at first: the button stays down.
  for (int i = 0; i < 50; ++i) (void)plat::inkey();
  // Bit 0 is the left button and bit 1 the right, so a held right button reads 2.
  EXPECT_EQ(rt::mouse_buttons(), 1);
  std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  plat::mouse_driver(ax, bx, cx, dx);
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(cx, 100);
  EXPECT_EQ(dx, 50);
  // Seen: it is let go after a hand's hold, whatever the program reads.
  int polls = 0;
  // Only keys are read here, so the release cannot depend on another look at the mouse. The cap
  // keeps a button that is never released from hanging the test.
  while (rt::mouse_buttons() != 0 && polls < 1000) {
    (void)plat::inkey();
    ++polls;
  }
  EXPECT_EQ(rt::mouse_buttons(), 0);
  EXPECT_GT(polls, 1);
  // Function 5 with bx 0 asks for the left button's presses since the last such call. It still
  // reports the press, with its position, though the button is up again.
  ax = 5;
  bx = 0;
  plat::mouse_driver(ax, bx, cx, dx);
  EXPECT_EQ(bx, 1) << "one press";
  EXPECT_EQ(cx, 100);
  const int status = run([&](int) { (void)plat::inkey(); });
  EXPECT_EQ(status, 0);
}

TEST_F(Script, ClickSeenThroughThePressCountOnly) {
  // The port_in line is a marker: port 300h reads 1 only once the script has got past the click.
  // Several tests below use the same trick to see how far a script has come.
  open("click 7 8 right\nport_in 0x300 1\n");
  std::int16_t ax, bx, cx, dx;
  int polls = 0;
  while (plat::inp(0x300) != 1 && polls < 1000) {
    ax = 5;
    // On entry bx chooses the button, 1 being the right one. Function 3 is never called, so the
    // press count alone must count as having seen the click.
    bx = 1;
    plat::mouse_driver(ax, bx, cx, dx);
    ++polls;
  }
  // Seen on the first read, then held for the 30 ms of a hand's click.
  EXPECT_LT(polls, 60);
  EXPECT_EQ(rt::mouse_buttons(), 0);
}

TEST_F(Script, SyncEndsWhileAButtonIsHeldAndNothingMoves) {
  // A held button is a state: a program that only watches it is waiting.
  open("down right\nsync\nport_in 0x300 1\nup right\nsync\nend\n");
  std::vector<int> buttons_when_port_set;
  const int status = run([&](int) {
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    plat::mouse_driver(ax, bx, cx, dx);
    // The mouse is read before the port in the same pass, and only the first sighting is kept, so
    // the value is the button state at the moment the sync was over, before the test could see the
    // later release.
    if (buttons_when_port_set.empty() && plat::inp(0x300) == 1) buttons_when_port_set.push_back(bx);
  }, 1000);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buttons_when_port_set, std::vector<int>{2});
}

TEST_F(Script, SyncWaitsWhileTheProgramKeepsDrawing) {
  // The long wait at the end keeps the script from being used up, so the run is expected to reach
  // its loop cap and return -1.
  open("key \"a\"\nsync\nport_in 0x300 1\nwait 100000\n");
  int drawn_until = -1, seen_at = -1;
  const int status = run([&](int i) {
    const std::string k = plat::inkey();
    if (i < 200) {  // busy for a while after the key: the screen keeps changing
      // During these 200 passes x is simply i and the colour runs from 1 to 15, never 0, so each
      // pass changes a pixel that was still black.
      plat::pset(i % 640, 10, 1 + i % 15);
      drawn_until = i;
    }
    if (seen_at < 0 && plat::inp(0x300) == 1) seen_at = i;
  }, 1000);
  EXPECT_EQ(status, -1);
  EXPECT_GT(seen_at, drawn_until);
  // The last pixel is drawn in pass 199, so the marker may appear from pass 200 on, but no later
  // than the allowance counted in idle polls.
  EXPECT_LE(seen_at, drawn_until + 2 * rt::kIdlePolls + 2);
}

TEST_F(Script, ScriptUsedUpEndsTheRunOnlyWhenTheProgramWaits) {
  open("key \"a\"\n");
  // A machine that keeps drawing is not waiting.
  EXPECT_EQ(run([&](int i) {
              (void)plat::inkey();
              // The colour alternates between 0 and 1, so the screen keeps changing although the
              // same pixel is drawn.
              plat::pset(0, 0, i % 2);
            }, 5000),
            -1);
  // The same session goes on, now without drawing, and this time the used-up script ends the run.
  EXPECT_EQ(run([&](int) { (void)plat::inkey(); }), 0);
}

TEST_F(Script, WaitCountsVirtualMilliseconds) {
  open("wait 250\nport_in 0x300 1\nwait 100000\n");
  const std::int64_t t0 = rt::now_ns();
  std::int64_t seen = 0;
  run([&](int) {
    (void)plat::inkey();
    if (!seen && plat::inp(0x300) == 1) seen = rt::now_ns();
  }, 100000);
  ASSERT_NE(seen, 0);
  // The clock counts nanoseconds: 250 ms is 250000000, and the upper bound leaves 10 ms for the
  // steps in which polls move the clock.
  EXPECT_GE(seen - t0, 250000000);
  EXPECT_LT(seen - t0, 260000000);
}

TEST_F(Script, WaitTextMatchesTheGridInCodePage866) {
  open("wait_text 3 10 \"Готово\"\nport_in 0x300 1\nwait 100000\n");
  int printed = -1, seen = -1;
  run([&](int i) {
    (void)plat::inkey();
    if (i == 40) {
      // The script file holds the word in UTF-8 while the grid holds code page bytes, so the wait
      // matches only if the script's text was converted.
      plat::print_at(3, 10, "Готово"_cp);
      printed = i;
    }
    if (seen < 0 && plat::inp(0x300) == 1) seen = i;
  }, 200);
  // Without this check a run that ended before pass 40 would leave both values at -1 and the
  // comparison below would pass for nothing.
  EXPECT_NE(printed, -1);
  EXPECT_GE(seen, printed) << "not before the text was there";
}

TEST_F(Script, WaitTimeoutsEndTheRunWithTheirOwnStatus) {
  const std::vector<std::string> scripts = {"wait_text 1 1 \"never\" 300\n",
                                            "wait_program millcnc 300\n"};
  for (const std::string& s : scripts) {
    rt::session_close();
    // Each script starts from the same clock, not from where the previous timeout left it.
    rt::set_now_ns(rt::kStartNs);
    open(s);
    const std::int64_t t0 = rt::now_ns();
    EXPECT_EQ(run([&](int) { (void)plat::inkey(); }), rt::kStatusWaitTimeout) << s;
    EXPECT_GE(rt::now_ns() - t0, 300000000) << s;
    EXPECT_LT(rt::now_ns() - t0, 310000000) << s;
    EXPECT_NE(read(dir_ + "/session.log").find("timed out"), std::string::npos);
  }
}

TEST_F(Script, WaitProgramSeesTheRunningProgram) {
  // "probe" is the name SetUp gave the platform, so the wait is met without a program start.
  open("wait_program probe\nend\n");
  EXPECT_EQ(run([&](int) { (void)plat::inkey(); }, 100), 0);
}

TEST_F(Script, PressAndReleaseDriveTheKeyboardPortWhileMasked) {
  // Bit 1 of the interrupt mask register at port 21h blocks the keyboard's interrupt. The program
  // then has to read scan codes from port 60h itself.
  plat::outp(0x21, 2);  // a jog masks the keyboard
  open("press Up\nwait 50\nrelease Up\nend\n");
  std::vector<int> seen;
  const int status = run([&](int) {
    const int b = plat::inp(0x60);
    // Only changes are recorded, so the many passes during the 50 ms hold give one entry.
    if (seen.empty() || seen.back() != b) seen.push_back(b);
    plat::empty_loop(0, 100000);  // one quantum of motion
  });
  EXPECT_EQ(status, 0);
  // 48h is the scan code of Up, and a release sets the top bit: 48h + 80h = C8h.
  EXPECT_EQ(seen, (std::vector<int>{0x48, 0xC8}));
  EXPECT_EQ(rt::key_buffer_size(), 0u) << "masked presses stay out of the buffer";
}

TEST_F(Script, TimeAndPortInput) {
  open("time 08:30:15\nport_in 0x379 0x40\nsync\nend\n");
  std::string tod;
  int port = -1;
  EXPECT_EQ(run([&](int) {
              (void)plat::inkey();
              tod = plat::time_of_day();
              port = plat::inp(0x379);
            }),
            0);
  // Only hours and minutes are compared, since the clock runs on from 08:30:15 while the sync
  // waits.
  EXPECT_EQ(tod.substr(0, 5), "08:30");
  EXPECT_EQ(port, 0x40);
}

TEST_F(Script, SnapWritesTextGridAndPicture) {
  open("snap first\nend\n");
  plat::print_at(2, 3, "Файл"_cp);
  EXPECT_EQ(run([&](int) { (void)plat::inkey(); }), 0);
  const std::string txt = read(dir_ + "/snaps/first.txt");
  const std::string grid = read(dir_ + "/snaps/first.grid");
  const std::string png = read(dir_ + "/snaps/first.png");
  ASSERT_EQ(grid.size(), 2400u);
  // The grid has 30 rows of 80 bytes without line ends, 2400 in all. Row 2, column 3 is therefore
  // at (2 - 1) * 80 + (3 - 1) = 82.
  EXPECT_EQ(grid.substr(80 + 2, 4), std::string("Файл"_cp));
  std::istringstream lines(txt);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    // n counts from 0, so this is row 2: two blanks, four letters and 74 blanks make the 80
    // columns. The letters are compared with a plain literal here, not with code page bytes as in
    // the grid.
    if (n == 1) {
      EXPECT_EQ(line, "  Файл" + std::string(74, ' '));
    }
    ++n;
  }
  EXPECT_EQ(n, 30);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Script, BadScriptEndsTheRunAtOnce) {
  // The script is written by hand because the error comes out of session_open itself, outside
  // run(), and has to be caught here.
  std::ofstream(dir_ + "/script.txt") << "sync\nkey Nope\n";
  try {
    rt::session_open(dir_);
    FAIL() << "opened";
  } catch (const SessionEnd& e) {
    EXPECT_EQ(e.status, rt::kStatusBadScript);
  }
  EXPECT_NE(read(dir_ + "/session.log").find("line 2: unknown key name"), std::string::npos);
}

TEST_F(Script, StateCarriesTheScriptAcrossAStartInPlace) {
  open("key \"a\"\ntype \"bc\"\nmouse 30 40\nsnap x\n");
  std::string got;
  run([&](int) { got += plat::inkey(); }, 2);  // 'a' delivered, "b" under way
  ASSERT_EQ(got, "ab");
  // Called while the session is still open, as at a real start in place, so that the position in
  // the middle of "bc" can be carried over.
  plat::detail::before_exec("c:\\probe\\second.exe");
  rt::session_close();
  // The new program: fresh input and ports, the same process.
  rt::input_reset();
  rt::ports_reset();
  // The name has to be set before the session is opened again, since the log line checked below
  // names the program that resumed.
  rt::set_program_name("second");
  // Opens the directory as it stands. The helper open() is not used because it would write the
  // script anew.
  rt::session_open(dir_);
  const int status = run([&](int) {
    got += plat::inkey();
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    plat::mouse_driver(ax, bx, cx, dx);
  });
  EXPECT_EQ(status, 0);
  // An 'a' or 'b' given twice, or a lost 'c', would show here.
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(rt::mouse_x(), 30);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/snaps/x.grid"));
  EXPECT_NE(read(dir_ + "/session.log").find("resumed in second"), std::string::npos);
}

TEST_F(Script, StateOfAnotherProcessIsNotResumed) {
  // Commands are counted from 0, so this state, if it were accepted, would skip the first port_in
  // and port 300h would not read 5.
  std::ofstream(dir_ + "/state") << "pid 1\nfinished 0\nnext 1\n";
  open("port_in 0x300 5\nwait 1000\nport_in 0x300 6\n");
  // One poll is enough for the first line, and the wait of 1000 ms then keeps the second port_in
  // from overwriting the value.
  plat::inkey();
  EXPECT_EQ(plat::inp(0x300), 5) << "the script starts from its first line";
}

// A state file of this process that does not fit the script (the script
// was cut short, the state damaged): the run goes on from the script's end
// and ends as a used-up script does.
TEST_F(Script, StateBeyondTheScriptEndsTheRunCleanly) {
  // The script has one command, number 0, so 5 and 1 lie beyond it and -3 before it. The last
  // value has 20 digits and does not fit in 64 bits.
  for (const char* state : {"next 5\nrunning 1\n", "next 1\nrunning 1\n",
                            "next -3\nrunning 1\nphase 99\n", "next 99999999999999999999\n"}) {
    // The state carries this process's own pid, or it would be ignored as another process's. It is
    // written before open(), because opening the session is what reads it.
    std::ofstream(dir_ + "/state")
        << "pid " << ::getpid() << "\nfinished 0\n" << state;
    open("mouse 10 20\n");
    EXPECT_EQ(run([](int) { plat::inkey(); }), 0) << state;
    rt::session_close();
  }
}

// Times and counts in a damaged state file are kept to what a run can
// reach: the clock and the waits, the held click and the key sequence go on
// from them without overflowing, and the run ends as a used-up script does.
TEST_F(Script, DamagedTimesAndCountsInTheStateEndTheRunCleanly) {
  // The first clock value is 807 below the largest signed 64-bit number, so adding a 10 ms wait in
  // nanoseconds would overflow if it were used as it stands. The commands are 0 the wait, 1 the
  // key and 2 the click.
  for (const char* state : {
           "next 0\nclock 9223372036854775000\n",           // the wait's deadline
           "next 0\nclock 99999999999999999999\n",
           "next 2\nrunning 1\nphase 3\ndeadline -9223372036854775807\n",  // the held click
           "next 1\nkey_seq 9223372036854775807\n",         // the next key's number
           "next 1\nkey_buffered -9223372036854775808:61\nkey_taken -5\n",
       }) {
    std::ofstream(dir_ + "/state") << "pid " << ::getpid() << "\nfinished 0\n" << state;
    open("wait 10\nkey \"a\"\nclick 5 5\n");
    EXPECT_EQ(run([](int) {
                plat::inkey();
                // The mouse is read as well because the click is held until the program has seen
                // the button down, and the script could not finish otherwise.
                std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
                plat::mouse_driver(ax, bx, cx, dx);
              }),
              0)
        << state;
    // Input and clock are put back along with the session, so that what one damaged state left in
    // them does not reach the next case.
    rt::session_close();
    rt::input_reset();
    rt::clock_reset();
  }
}

}  // namespace
