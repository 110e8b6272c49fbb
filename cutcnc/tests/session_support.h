// Scripted sessions of the cutting-table controller and the port log they
// leave.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/cp866.h"
#include "plat/session_run.h"

namespace cutcnc_test {

namespace fs = std::filesystem;
namespace ps = plat::support;

// One access of the port log: the virtual time in ms, "in" or "out", the
// port and the byte.
struct PortAccess {
  long ms = 0;
  std::string dir;
  int port = 0, value = 0;
};

inline std::vector<PortAccess> port_log(const std::string& dir) {
  std::vector<PortAccess> out;
  // A running program's log may end in a line not yet written out whole
  // ("776 F" of "776 FF"): only whole lines count.
  std::string text = ps::read_log(dir, "ports.log");
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  for (const std::string& l : ps::lines(text)) {
    int h, m, s, ms;
    char d[8];
    unsigned port, value;
    if (std::sscanf(l.c_str(), "%d:%d:%d.%d %7s %X %X", &h, &m, &s, &ms, d, &port, &value) == 7)
      out.push_back({((h * 60L + m) * 60L + s) * 1000L + ms, d, int(port), int(value)});
  }
  return out;
}

// The writes to the given ports, in order.
inline std::vector<PortAccess> writes(const std::vector<PortAccess>& log,
                                      std::initializer_list<int> ports) {
  std::vector<PortAccess> out;
  for (const PortAccess& a : log)
    if (a.dir == "out")
      for (int p : ports)
        if (a.port == p) out.push_back(a);
  return out;
}

// An expected write: port, byte and the hold after it (ms) before the next
// write of the list; -1 for "not checked".
struct Step {
  int port, value;
  long hold_ms;
};

// The writes from index `from` on match `steps` byte for byte, each hold
// within 3 ms.
inline void expect_steps(const std::vector<PortAccess>& w, std::size_t from,
                         const std::vector<Step>& steps, const char* what) {
  ASSERT_GE(w.size(), from + steps.size()) << what;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PortAccess& a = w[from + i];
    EXPECT_EQ(a.port, steps[i].port) << what << " step " << i;
    EXPECT_EQ(a.value, steps[i].value) << what << " step " << i;
    if (steps[i].hold_ms >= 0 && from + i + 1 < w.size()) {
      const long held = w[from + i + 1].ms - a.ms;
      EXPECT_NEAR(double(held), double(steps[i].hold_ms), 3.0) << what << " hold after step " << i;
    }
  }
}

inline void write_file(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// `n` cells of a snapshot's grid from (row, col), code page 866.
inline std::string cells(const std::string& grid, int row, int col, int n) {
  if (grid.size() < 2400) return {};
  return grid.substr(std::size_t((row - 1) * 80 + (col - 1)), std::size_t(n));
}

// The machine parameters that a first start lays out: the build's sample.
inline std::string sample_parameters() {
  const fs::path bin = fs::path(ps::bin_path("cutcnc")).parent_path();
  return ps::read_file((bin / "../share/samples/stanok/parametr.dat").string());
}

// A DOS root that exists already gets no samples: the controller's
// parameters are laid into it as a first start would.
inline void lay_out_parameters(const std::string& root) {
  write_file(root + "/stanok/parametr.dat", sample_parameters());
}

class CutSession : public ::testing::Test {
 protected:
  void SetUp() override {
    root = ps::make_temp_dir();
    lay_out_parameters(root);
  }
  ps::SessionResult run(std::string_view script, const std::vector<std::string>& env = {}) {
    auto r = ps::run_session("cutcnc", script, root, {}, 60, env);
    EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
    return r;
  }
  std::string grid(const ps::SessionResult& r, std::string_view snap) {
    return ps::snap_grid(r.dir, snap);
  }
  // A program in the store, c:\sklad\<name>.
  void store(const std::string& name, std::string_view text) {
    write_file(root + "/sklad/" + name, text);
  }
  void parameters(std::string_view text) { write_file(root + "/stanok/parametr.dat", text); }
  std::string root;
};

// Ports as the controller's settings leave them by default.
inline constexpr int kControl1 = 0x303, kControl2 = 0x307, kPortA = 0x306, kPortB = 0x308,
                     kStatus = 0x300, kTimer = 0x302;

// A session run that something ends from outside: the controller is
// started on `script` with `limit` (a resource limit, when `resource` is
// not -1) set as it starts; `sig` (when not 0) is sent once the script's
// snapshot "cutting" is there.  The process's status comes back with the
// session directory.
struct EndedCut {
  int status = 0;
  std::string dir;
  bool cutting = false;  // the cutting oxygen was seen on
};

inline EndedCut run_ended_from_outside(const std::string& root, const std::string& script,
                                       int sig, int resource = -1, rlim_t limit = 0) {
  EndedCut e;
  e.dir = ps::make_temp_dir();
  write_file(e.dir + "/script.txt", script);
  const pid_t pid = ::fork();
  if (pid < 0) return e;
  if (pid == 0) {
    // As a program started from a terminal has them (a test run in the
    // background would have some ignored).
    for (int s = 1; s < NSIG; ++s)
      if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (resource >= 0) {
      const rlimit l{limit, resource == RLIMIT_CPU ? RLIM_INFINITY : limit};
      ::setrlimit(resource, &l);
    }
    ::setenv("CNC_SESSION", e.dir.c_str(), 1);
    ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
    ::setenv("CNC_TIME_LIMIT", "30", 1);
    const std::string bin = ps::bin_path("cutcnc");
    ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (sig != 0) {
    // Until the cutting oxygen is on (the script's snapshot after the pierce).
    for (int i = 0; i < 400 && !fs::exists(e.dir + "/snaps/cutting.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, sig);
  }
  ::waitpid(pid, &e.status, 0);
  e.cutting = fs::exists(e.dir + "/snaps/cutting.txt");
  return e;
}

// An end in order after a signal: the program died of the signal (so its
// parent knows), and the session log's last line names it.
inline void expect_ended_in_order_by(const EndedCut& e, int sig, const char* name) {
  EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == sig) << e.status;
  const std::vector<std::string> log = ps::lines(ps::read_log(e.dir, "session.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(std::string("the program ended by signal ") + name), std::string::npos)
      << log.back();
}

}  // namespace cutcnc_test
