// The virtual clock, the counted empty loop, the port bus and the in-process
// start in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/platform.h"
#include "plat/testing.h"
#include "runtime.h"

namespace {

namespace pt = plat::testing;

// Runs each clock test on a freshly initialised headless runtime, so elapsed time comes from the
// runtime's own calls and can be compared with exact figures.
class Clock : public ::testing::Test {
 protected:
  void SetUp() override { pt::init_headless("clock"); }
};

TEST_F(Clock, StartsAtNoonAndReadsInHundredths) {
  EXPECT_DOUBLE_EQ(plat::timer(), 43200.0);
  EXPECT_EQ(plat::time_of_day(), "12:00:00");
  // 3661.567 s is 1 h, 1 min and 1.567 s. The timer keeps two decimals by cutting, not rounding,
  // and the time of day drops the fraction altogether.
  pt::set_time(3661.567);
  EXPECT_DOUBLE_EQ(plat::timer(), 3661.56) << "hundredths, rounded down";
  EXPECT_EQ(plat::time_of_day(), "01:01:01");
}

TEST_F(Clock, MillionPassesCostOneHundredth) {
  const double t0 = plat::timer();
  plat::empty_loop(1, 1000000);
  // The tolerance covers only the double subtraction: 43200.01 - 43200 is not exactly 0.01.
  EXPECT_NEAR(plat::timer() - t0, 0.01, 1e-9);
}

TEST_F(Clock, DelayCalibrationAndDelayAgreeWithTheVirtualClock) {
  // The editors' calibration: passes of a million until 0.1 s have gone.
  const double t0 = plat::timer();
  int passes = 0;
  double t = t0;
  do {
    plat::empty_loop(1, 1000000);
    ++passes;
    t = plat::timer();
  } while (t - t0 < 0.1);
  // 10 passes make 0.1 s; in hundredths read as doubles 43200.1 - 43200
  // falls a hair short of 0.1, so the loop may take an eleventh.
  EXPECT_GE(passes, 10);
  EXPECT_LE(passes, 11);
  // Dividing by the passes actually made keeps the result at 0.01 even when the loop took an
  // eleventh: 0.11 / 11 equals 0.1 / 10.
  const double calibration = (t - t0) / passes;  // seconds per million passes
  EXPECT_NEAR(calibration, 0.01, 1e-6);

  // A delay of 100 ms: CLNG(ms * 1000 / calibration) passes from 0.
  const std::int32_t n = plat::clng(100.0 * 1000.0 / calibration);
  // Measured in nanoseconds because timer() is cut to hundredths. With a calibration of 0.01, n is
  // 10,000,000; the loop from 0 makes one pass more, which the tolerance absorbs.
  const std::int64_t before = plat::rt::now_ns();
  plat::empty_loop(0, n);
  EXPECT_NEAR(static_cast<double>(plat::rt::now_ns() - before) / 1e9, 0.1, 1e-5);

  // The machine programs' calibration: one loop between two clock reads.
  const double a = plat::timer();
  plat::empty_loop(1, 1000000);
  // A million passes add a full hundredth, so the second reading lands in a later hundredth
  // wherever the first one fell. Programs that divide by this difference depend on it.
  EXPECT_GT(plat::timer() - a, 0.0) << "never 0";
}

TEST_F(Clock, EmptyLoopPassCounts) {
  struct Case {
    std::int32_t first, last;
    std::int64_t passes;
  };
  // Both bounds are inclusive, so -5 to 5 is 11 passes, and a first above the last makes none. The
  // full 32-bit range is 2^32 passes, which overflows a 32-bit count and has to be worked out in
  // 64 bits.
  const std::vector<Case> cases = {
      {1, 1, 1}, {0, 0, 1}, {5, 4, 0}, {10, -10, 0}, {-5, 5, 11},
      {INT32_MIN, INT32_MAX, 4294967296LL}, {INT32_MAX, INT32_MAX, 1}};
  for (const Case& c : cases) {
    const std::int64_t before = plat::rt::now_ns();
    plat::empty_loop(c.first, c.last);
    EXPECT_EQ(plat::rt::now_ns() - before, c.passes * plat::rt::kLoopPassNs)
        << c.first << ".." << c.last;
  }
}

TEST_F(Clock, PollsMoveTheClockOnSoThatWaitingLoopsEnd) {
  const double t0 = plat::timer();
  int reads = 0;
  while (plat::timer() - t0 < 0.5) ++reads;
  // The loop above has no delay in it and ends only because timer() itself advances the clock.
  // More than 1000 reads in half a second means each costs under 0.5 ms on average.
  EXPECT_GT(reads, 1000) << "clock reads move it only a little";
  const std::int64_t before = plat::rt::now_ns();
  for (int i = 0; i < 100; ++i) (void)plat::inkey();
  // Exact equality holds only if now_ns() costs no virtual time itself, unlike timer() and
  // inkey().
  EXPECT_EQ(plat::rt::now_ns() - before, 100 * plat::rt::kPollQuantumNs);
  plat::sleep_ms(250);
  EXPECT_EQ(plat::rt::now_ns() - before, 100 * plat::rt::kPollQuantumNs + 250000000);
}

TEST_F(Clock, WrapsAtMidnight) {
  // Five milliseconds before midnight; the 10 ms loop below carries the clock about 5 ms into the
  // new day, where the timer restarts near 0.
  pt::set_time(86399.995);
  EXPECT_EQ(plat::time_of_day(), "23:59:59");
  plat::empty_loop(1, 1000000);
  EXPECT_LT(plat::timer(), 1.0);
  EXPECT_EQ(plat::time_of_day(), "00:00:00");
}

TEST(TimeOfDay, Parsing) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t seconds;
  };
  // A one-digit hour is accepted: 8:05:09 is 28800 + 300 + 9 = 29109. Hour 24, minute 60, missing
  // seconds, trailing text and a three-digit hour are rejected.
  const std::vector<Case> cases = {{"00:00:00", true, 0},      {"23:59:59", true, 86399},
                                   {"8:05:09", true, 29109},   {"24:00:00", false, 0},
                                   {"12:60:00", false, 0},     {"12:00", false, 0},
                                   {"12:00:00x", false, 0},    {"", false, 0},
                                   {"123:00:00", false, 0}};
  for (const Case& c : cases) {
    // No expected value is negative, so a parse that reports success without storing a result is
    // caught.
    std::int64_t s = -1;
    EXPECT_EQ(plat::rt::parse_time_of_day(c.text, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s, c.seconds) << c.text;
    }
  }
}

// ------------------------------------------------------------------ ports --

class Ports : public ::testing::Test {
 protected:
  void SetUp() override { pt::init_headless("ports"); }
};

TEST_F(Ports, ReadBackTheLastByteOrTheGivenInput) {
  EXPECT_EQ(plat::inp(0x379), 0) << "nothing written, no setting";
  // Only the low eight bits are kept: 0x155 becomes 0x55.
  plat::outp(0x378, 0x155);
  EXPECT_EQ(plat::inp(0x378), 0x55) << "a byte";
  pt::set_port_input(0x379, 0x40);
  EXPECT_EQ(plat::inp(0x379), 0x40);
  plat::outp(0x379, 0x10);
  EXPECT_EQ(plat::inp(0x379), 0x10) << "the last event wins";
  // The port number is cut to 16 bits, so 0x10302 addresses port 0x302.
  plat::outp(0x10302, 7);
  EXPECT_EQ(plat::inp(0x302), 7) << "16-bit port numbers";
}

TEST_F(Ports, ReadAndModifyWriteOfAnOutputPort) {
  // As the valve and spindle code does it: read, change one bit, write back.
  plat::outp(0x300, 0xFF);
  // Clearing bit 2 turns 0xFF into 0xFB. This works only because a read returns the last byte
  // written; a read of 0 would switch off the other seven outputs as well.
  plat::outp(0x300, plat::inp(0x300) & (255 - 0x04));
  EXPECT_EQ(plat::inp(0x300), 0xFB);
  plat::outp(0x300, plat::inp(0x300) | 0x04);
  EXPECT_EQ(plat::inp(0x300), 0xFF);
}

TEST_F(Ports, EveryAccessIsLogged) {
  plat::outp(0x3FB, 0x92);
  (void)plat::inp(0x3FB);
  pt::key_press(0x1C);
  (void)plat::inp(0x60);
  // Entries are in hexadecimal without a prefix, in order of access. The key press adds no entry
  // itself; its scan code shows up when port 60 is read.
  const std::vector<std::string> want = {"out 3FB 92", "in 3FB 92", "in 60 1C"};
  EXPECT_EQ(pt::port_log(), want);
}

TEST_F(Ports, SettingGivesTheInputOfAPortNotWritten) {
  ::setenv("CNC_PORT_2F9", "0x5A", 1);
  ::setenv("CNC_PORT_2FA", "17", 1);
  // SetUp has already run when the variables are set, so the setting has to be looked up after
  // initialisation. Both hexadecimal with 0x and plain decimal are understood.
  EXPECT_EQ(plat::inp(0x2F9), 0x5A);
  EXPECT_EQ(plat::inp(0x2FA), 17);
  // A written byte takes precedence over the setting from then on.
  plat::outp(0x2F9, 1);
  EXPECT_EQ(plat::inp(0x2F9), 1);
  ::unsetenv("CNC_PORT_2F9");
  ::unsetenv("CNC_PORT_2FA");
}

// -------------------------------------------------------- start in place --

TEST(RunInPlace, InProcessRecordsTheStartClosesFilesAndReturns) {
  pt::init_headless("millcad");
  // Leaves channel 1 open so that the check after the start can see it being closed.
  ASSERT_EQ(plat::file_open("c:\\kalniro\\saprfrez\\program.dat", plat::OpenMode::Output, 1), 0);
  plat::run_in_place("c:\\kalniro\\sapr\\millcnc.exe");
  EXPECT_FALSE(plat::file_is_open(1));
  plat::run_in_place("c:\\..\\..\\bin\\sh");
  // Asserted, not expected, because the lines below index both entries. A refused start is logged
  // too.
  ASSERT_EQ(pt::exec_log().size(), 2u);
  EXPECT_EQ(pt::exec_log()[0], "millcad c:\\kalniro\\sapr\\millcnc.exe");
  EXPECT_NE(pt::exec_log()[1].find("refused"), std::string::npos);
}

// Only the DOS paths of the suite's own programs are started (they name the
// binaries installed beside this one); any other path is a start that fails,
// whatever the root holds there.
TEST(RunInPlace, OnlyTheSuitesProgramsAreStarted) {
  pt::init_headless("millcad");
  struct {
    const char* path;
    // The accepted paths show that case is ignored and that the drive may be left out, while
    // directory, name and extension must all match.
    bool started;
  } const cases[] = {
      {"C:\\KALNIRO\\SAPR\\MILLCNC.EXE", true},
      {"kalniro\\saprtok\\lathecad.exe", true},
      {"c:\\stanok\\cutcnc.exe", true},
      {"c:\\kalniro\\cncmenu.exe", true},
      {"c:\\kalniro\\sapr\\millcad.exe", false},  // a program's name in another place
      {"c:\\sklad\\millcnc.exe", false},
      {"c:\\kalniro\\sapr\\millcnc.com", false},
      {"c:\\kalniro\\sapr", false},
  };
  for (const auto& c : cases) {
    plat::run_in_place(c.path);
    ASSERT_FALSE(pt::exec_log().empty());
    // The left side is true when the failure message is absent, so it must equal started. Only the
    // newest entry counts, as the log grows with each case.
    EXPECT_EQ(pt::exec_log().back().find("failed: not one of the suite's programs") ==
                  std::string::npos,
              c.started)
        << c.path << ": " << pt::exec_log().back();
  }
}

}  // namespace
