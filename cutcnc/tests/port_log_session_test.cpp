// The controller's port log and port settings in a scripted session: a long
// cut polls the status port all the time, yet its log stays small and keeps
// every write in order; and the ports are placed only by the environment or
// the per-user settings, never by the cnc.ini among the data.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "session_support.h"

namespace {

using namespace cutcnc_test;

// Ins fixes the zero, End and Enter turn the gas on.
const char kReady[] = "sync\nkey Ins\nsync\nkey End\nsync\nkey Enter\nsync\n";
// F5 and the last name of the listing (the store's names sort before "ZZ").
const char kChooseLast[] = "key F5\nkey Enter\nsync\nkey Up\nkey Enter\nsync\n";
const char kEndMessage[] = "wait_text 6 15 \"Kонец программы!\" 3600000\n";

class PortLogSession : public CutSession {};

// A cut whose pierce preheats for ten minutes (the status says the preheat
// is not over until the script clears it) and then cuts for a minute: the
// preheat reads the status port twice a millisecond, and every read used to
// be a line of its own (about 30 MB here).
TEST_F(PortLogSession, ALongCutKeepsItsPortLogSmall) {
  store("ZZLONG.SOR", "%\r\nN2G91G1F100\r\nN4M71\r\nN6X100\r\nN8M74\r\nN10M2\r\n");
  const auto r = run(std::string("port_in 0x300 0x20\n") + kReady + kChooseLast +
                     "key F3\nkey Enter\nwait 600000\nport_in 0x300 0\n" + kEndMessage +
                     "sync\nend\n");
  struct stat st {};
  ASSERT_EQ(::stat((r.dir + "/ports.log").c_str(), &st), 0);
  EXPECT_LT(st.st_size, 1 << 20) << "bytes in the port log";
  const auto log = port_log(r.dir);
  ASSERT_FALSE(log.empty());
  // The log keeps the order of time, and the valves' writes are all there:
  // the preheat began and ended ten minutes later, then the cut and its stop.
  for (std::size_t i = 1; i < log.size(); ++i) ASSERT_LE(log[i - 1].ms, log[i].ms) << "line " << i;
  const auto w = writes(log, {kPortA, kPortB});
  long longest = 0;
  for (std::size_t i = 1; i < w.size(); ++i) longest = std::max(longest, w[i].ms - w[i - 1].ms);
  EXPECT_NEAR(double(longest), 600000.0, 500.0) << "the preheat";
  EXPECT_EQ(w.back().value, 0xFF);
  // The reads of the preheat are one line with their count.
  long reads = 0;
  for (const std::string& l : ps::lines(ps::read_log(r.dir, "ports.log"))) {
    const auto x = l.find(" in 300 20 x");
    if (x != std::string::npos) reads = std::max(reads, std::atol(l.c_str() + x + 12));
  }
  EXPECT_GT(reads, 100000);
}

// The valve port A moved by a setting: the environment moves it, the cnc.ini
// in the DOS root (among the data) does not.
TEST_F(PortLogSession, OnlyTheEnvironmentMovesTheValvePort) {
  write_file(root + "/cnc.ini", "CNC_CUTCNC_PORT_A=&H378\r\nCNC_CUTCNC_PORT_B=&H379\r\n");
  struct Case {
    std::vector<std::string> env;
    int port_a;
  };
  for (const Case& c : {Case{{}, kPortA}, Case{{"CNC_CUTCNC_PORT_A=&H2F8"}, 0x2F8}}) {
    const auto r = run(std::string(kReady) + "end\n", c.env);
    const auto log = port_log(r.dir);
    EXPECT_EQ(writes(log, {0x378, 0x379}).size(), 0u);
    const auto a = writes(log, {c.port_a});
    ASSERT_GE(a.size(), 2u) << std::hex << c.port_a;
    EXPECT_EQ(a.front().value, 0xFF);
    EXPECT_EQ(writes(log, {kPortB}).front().value, 0xFF);
    if (c.port_a != kPortA) {
      EXPECT_EQ(writes(log, {kPortA}).size(), 0u);
    }
  }
}

// The port log reaches the file-size limit while the table cuts: its write
// fails and SIGXFSZ ends the program in order.  The log keeps what fitted;
// the valves still go off on the port bus, as the state that the session
// saves last shows.
TEST_F(PortLogSession, APortLogAtTheFileSizeLimitEndsTheCutWithTheValvesOff) {
  // Rapids there and back, each with its timer ramp, for as long as it takes.
  store("ZZLONG.SOR", "%\r\nN2G91F100\r\nN4M71\r\nN6H30000\r\nN8G0X1\r\nN10X-1\r\nN12M20\r\n"
                      "N14M74\r\nN16M2\r\n");
  constexpr rlim_t kFileSizeLimit = 256 * 1024;
  const EndedCut e = run_ended_from_outside(
      root, std::string(kReady) + kChooseLast + "key F3\nkey Enter\n" + kEndMessage, 0,
      RLIMIT_FSIZE, kFileSizeLimit);
  expect_ended_in_order_by(e, SIGXFSZ, "SIGXFSZ");
  EXPECT_EQ(fs::file_size(e.dir + "/ports.log"), kFileSizeLimit);
  const std::string state = ps::read_file(e.dir + "/state");
  EXPECT_NE(state.find("port 306 FF\n"), std::string::npos) << state;
  EXPECT_NE(state.find("port 308 FF\n"), std::string::npos) << state;
}

}  // namespace
