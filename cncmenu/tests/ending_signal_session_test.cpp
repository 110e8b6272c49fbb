// Each of the seven programs, waiting for a key in a scripted session, is
// sent SIGTERM: it ends in order and then dies of the signal, so that its
// parent sees what ended it (a shell reports 143), and the session log's
// last line names the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/session_run.h"

namespace {

namespace fs = std::filesystem;
namespace ps = plat::support;

// In the forked child: `program` run on the session `dir` over `root`.
[[noreturn]] void exec_in_session(const char* program, const std::string& dir,
                                  const std::string& root) {
  ::setenv("CNC_SESSION", dir.c_str(), 1);
  ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
  ::setenv("CNC_TIME_LIMIT", "30", 1);
  const std::string bin = ps::bin_path(program);
  ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

TEST(EndingSignal, EveryProgramEndedBySigtermDiesOfItAndTheSessionLogNamesIt) {
  for (const char* program :
       {"cncmenu", "millcad", "millcnc", "lathecad", "lathecnc", "cutcad", "cutcnc"}) {
    SCOPED_TRACE(program);
    const std::string dir = ps::make_temp_dir();
    // A root that does not exist yet: the first start lays it out.
    const std::string root = ps::make_temp_dir() + "/dos";
    std::ofstream(dir + "/script.txt")
        << "sync\nsnap waiting\nwait_text 1 1 \"never\" 86400000\n";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(SIGTERM, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      exec_in_session(program, dir, root);
    }
    for (int i = 0; i < 400 && !fs::exists(dir + "/snaps/waiting.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(dir + "/snaps/waiting.txt"));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // In order, not by the watchdog two seconds on.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
    const std::vector<std::string> log = ps::lines(ps::read_log(dir, "session.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("the program ended by signal SIGTERM"), std::string::npos)
        << log.back();
  }
}

// A start in place holds the ending signals from the calling program's last
// look at them to the new program's start: the new program, started with
// SIGTERM held and pending, takes it up and ends by it in order.  A signal
// blocked by whoever started the chain (no hold named) stays blocked: the
// program runs on to its script's end.
TEST(EndingSignal, ASignalHeldOverAStartInPlaceEndsTheProgramStarted) {
  struct Case {
    const char* what;
    const char* held;  // the hold handed over, nullptr for none
    bool dies;
  };
  const Case cases[] = {{"held for the start", "15", true},
                        {"held with others", "1,2,15,10", true},
                        {"blocked at the chain's start", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ps::make_temp_dir();
    const std::string root = ps::make_temp_dir() + "/dos";
    std::ofstream(dir + "/script.txt") << "sync\nsnap waiting\nwait 2000\nend\n";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(SIGTERM, SIG_DFL);
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      ::sigprocmask(SIG_SETMASK, &term, nullptr);
      ::raise(SIGTERM);  // pending
      if (c.held) ::setenv("CNC_HELD_SIGNALS", c.held, 1);
      exec_in_session("millcad", dir, root);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::vector<std::string> log = ps::lines(ps::read_log(dir, "session.log"));
    ASSERT_FALSE(log.empty());
    if (c.dies) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      EXPECT_NE(log.back().find("the program ended by signal SIGTERM"), std::string::npos)
          << log.back();
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_NE(log.back().find("end of script"), std::string::npos) << log.back();
    }
  }
}

// At a file-size limit that the session's state (some 280 bytes) does not
// fit, the program ends by SIGXFSZ and leaves no state cut short under the
// state's name (a start in place would go on from it) nor its temporary
// file: only a state written whole replaces the last one.
TEST(EndingSignal, AtTheFileSizeLimitNoStateIsLeftCutShort) {
  const std::string dir = ps::make_temp_dir();
  const std::string root = ps::make_temp_dir() + "/dos";
  std::ofstream(dir + "/script.txt") << "sync\nwait 1000\nend\n";
  constexpr rlim_t kLimit = 150;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit l{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &l);
    exec_in_session("millcad", dir, root);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_FALSE(fs::exists(dir + "/state")) << fs::file_size(dir + "/state");
  EXPECT_FALSE(fs::exists(dir + "/state.tmp"));
}

}  // namespace
