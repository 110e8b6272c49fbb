// Scripted sessions of the cutting-table controller and the port log they
// leave.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace cutcnc_test
