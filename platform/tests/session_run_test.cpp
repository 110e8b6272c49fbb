// Scripted sessions from the outside: the probe program run through
// run_session, a script going on across a program start in place, the
// statuses that end a run, and the logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

const char* kProbe = "plat_session_probe";

// The probe lets the platform start c:\probe\second.exe as its own binary
// (no entry in the root is needed: nothing is run from there).
TEST(SessionRun, ScriptGoesOnAcrossAStartInPlace) {
  const auto r = ps::run_session(kProbe,
                                 "wait_text 1 1 \"probe plat_session_probe\"\n"
                                 "type \"ok\"\n"
                                 "key \"x\"\n"
                                 "wait_program second\n"
                                 "wait_text 1 1 \"probe second\"\n"
                                 "type \"Привет\"\n"
                                 "click 33 44\n"
                                 "sync\n"
                                 "snap after\n"
                                 "end\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log") << ps::read_log(r.dir, "output.log");
  EXPECT_EQ(ps::read_log(r.dir, "exec.log"), "plat_session_probe c:\\probe\\second.exe\n");
  EXPECT_EQ(ps::snap_row(r.dir, "after", 1).substr(0, 12), "probe second");
  EXPECT_EQ(ps::snap_row(r.dir, "after", 5).substr(0, 12), "Привет") << "typed after the start";
  EXPECT_EQ(ps::snap_row(r.dir, "after", 4).substr(0, 19), "presses 1 at 33 44 ");
  EXPECT_EQ(ps::snap_grid(r.dir, "after").size(), 2400u);
  EXPECT_TRUE(std::filesystem::exists(r.dir + "/snaps/after.png"));
  EXPECT_NE(ps::read_log(r.dir, "session.log").find("resumed in second"), std::string::npos);
}

// The snapshot's picture read back: the probe's first row has letters in the
// text colour on black, the rest of the screen is black.
TEST(SessionRun, SnapshotPictureReadsBackItsPixels) {
  const auto r = ps::run_session(kProbe,
                                 "wait_text 1 1 \"probe plat_session_probe\"\n"
                                 "snap first\n"
                                 "end\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const ps::SnapImage img = ps::snap_image(r.dir, "first");
  ASSERT_TRUE(img.ok());
  EXPECT_EQ(img.w, 640);
  EXPECT_EQ(img.h, 480);
  const ps::SnapRgb black{0, 0, 0}, white{255, 255, 255};
  EXPECT_EQ(img.at(639, 479), black);
  EXPECT_EQ(img.at(640, 0), black) << "outside the picture";
  EXPECT_TRUE(img.cell_has(1, 1, white));    // "p"
  EXPECT_FALSE(img.cell_has(1, 6, white));   // the blank after "probe"
  EXPECT_FALSE(img.cell_has(20, 40, white));
  EXPECT_FALSE(ps::snap_image(r.dir, "missing").ok());
}

// A path that is none of the programs the platform starts fails as a start
// that cannot be made, even where the root holds an executable under that
// name.
TEST(SessionRun, FailedStartReturnsToTheProgram) {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/probe");
  const std::string marker = root + "/ran.txt";
  {
    std::ofstream f(root + "/probe/third.exe");
    f << "#!/bin/sh\ntouch '" << marker << "'\n";
  }
  std::filesystem::permissions(root + "/probe/third.exe", std::filesystem::perms::owner_all);
  const auto r = ps::run_session(kProbe,
                                 "key \"y\"\n"
                                 "wait_text 6 1 \"exec failed\"\n"
                                 "end\n",
                                 root);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const std::string log = ps::read_log(r.dir, "exec.log");
  EXPECT_EQ(log, "plat_session_probe c:\\probe\\third.exe failed: not one of the suite's programs\n");
  const std::string output = ps::read_log(r.dir, "output.log");
  EXPECT_NE(output.find("plat_session_probe: cannot start c:\\probe\\third.exe: "),
            std::string::npos)
      << output;
  EXPECT_FALSE(std::filesystem::exists(marker));
}

struct StatusCase {
  const char* name;
  const char* script;
  std::vector<std::string> env;
  int status;
  const char* reason;  // part of the last line of session.log
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class SessionStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SessionStatus, RunEndsWithItsOwnStatus) {
  const StatusCase& c = GetParam();
  const auto r = ps::run_session(kProbe, c.script, {}, {}, 30, c.env);
  EXPECT_EQ(r.status, c.status) << ps::read_log(r.dir, "session.log");
  const std::vector<std::string> log = ps::lines(ps::read_log(r.dir, "session.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(c.reason), std::string::npos) << log.back();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionStatus,
    ::testing::Values(
        StatusCase{"End", "sync\nend\nkey \"q\"\n", {}, 0, "end of script"},
        StatusCase{"UsedUpWhileWaiting", "type \"mno\"\n", {}, 0, "script used up"},
        StatusCase{"ProgramEndsItself", "key \"q\"\nwait 100000\n", {}, 0, "program ended"},
        StatusCase{"BadScript", "sync\nkey Nope\n", {}, 2, "line 2: unknown key name"},
        StatusCase{"WaitTextTimeout", "wait_text 2 1 \"never\" 200\n", {}, 3, "timed out"},
        StatusCase{"WaitProgramTimeout", "wait_program millcnc 200\n", {}, 3, "timed out"},
        StatusCase{"BusyPastTheTimeLimit", "key \"b\"\nsync\n", {"CNC_TIME_LIMIT=1"}, 4,
                   "real-time limit"},
        StatusCase{"ScriptLeftWhileBusy", "key \"b\"\n", {"CNC_TIME_LIMIT=1"}, 4,
                   "real-time limit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionRun, ProgramThatStopsPollingIsStillEndedByTheTimeLimit) {
  const auto r = ps::run_session(kProbe, "key \"s\"\nsync\n", {}, {}, 30, {"CNC_TIME_LIMIT=1"});
  EXPECT_EQ(r.status, 4);
}

TEST(SessionRun, PortsAndClockFromTheScriptAreLoggedWithTheirTime) {
  const auto r = ps::run_session(kProbe,
                                 "time 07:15:00\n"
                                 "port_in 0x379 0x40\n"
                                 "key \"p\"\n"
                                 "key \"t\"\n"
                                 "sync\n"
                                 "snap s\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "s", 10).substr(0, 7), "port 40");
  EXPECT_EQ(ps::snap_row(r.dir, "s", 9).substr(0, 13), "time 07:15:00");
  const std::vector<std::string> ports = ps::lines(ps::read_log(r.dir, "ports.log"));
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_TRUE(std::regex_match(ports[0], std::regex(R"(07:15:00\.\d\d\d in 379 40)"))) << ports[0];
  EXPECT_TRUE(std::regex_match(ports[1], std::regex(R"(07:15:00\.\d\d\d out 378 55)"))) << ports[1];
}

// Identical reads of a port one after another are one line with their count
// (the first read's time); any other access or value ends the run, and the
// run still open at the end is written out too.
TEST(SessionRun, RepeatedReadsOfAPortAreOneLineWithTheirCount) {
  const auto r = ps::run_session(kProbe,
                                 "port_in 0x379 0x40\n"
                                 "key \"r\"\n"
                                 "sync\n"
                                 "port_in 0x379 0x41\n"
                                 "key \"r\"\n"
                                 "sync\n"
                                 "key \"p\"\n"
                                 "sync\n"
                                 "key \"r\"\n"
                                 "sync\n"
                                 "end\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  std::vector<std::string> got;
  for (const std::string& l : ps::lines(ps::read_log(r.dir, "ports.log")))
    got.push_back(l.substr(l.find(' ') + 1));
  const std::vector<std::string> want = {"in 379 40 x10", "in 379 41 x11", "out 378 55",
                                         "in 379 41 x10"};
  EXPECT_EQ(got, want);
}

TEST(SessionRun, LineInputTakesALongTypedLineWithEscapes) {
  const auto r = ps::run_session(kProbe,
                                 "key \"l\"\n"
                                 "type \"say \\\"hi\\\" \\\\ 0123456789 abcdefghij\\n\"\n"
                                 "sync\n"
                                 "snap s\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "s", 8).substr(0, 39), "line [say \"hi\" \\ 0123456789 abcdefghij]");
}

}  // namespace
