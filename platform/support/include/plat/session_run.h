// Black-box test support: run one of the suite's programs in a scripted
// session and read back what it showed and logged.
//
//   const std::string root = plat::support::make_temp_dir();   // DOS root
//   auto r = plat::support::run_session("millcad",
//                                       "sync\n"
//                                       "key F1\n"
//                                       "sync\n"
//                                       "snap menu\n",
//                                       root);
//   EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(plat::support::snap_row(r.dir, "menu", 1).substr(0, 5), " Файл");
//   EXPECT_NE(plat::support::read_log(r.dir, "exec.log").find("millcnc"), std::string::npos);
//
// The program is build/bin/<program>; the bin directory comes from
// CNC_BIN_DIR (set for every test by cnc_test), else it is found beside the
// test binary.  The session directory holds script.txt, state, snaps/ and the
// logs exec.log, ports.log, commands.log and session.log (what the script
// did, and why the run ended), plus output.log (the program's stdout and
// stderr).  Temporary directories made here are removed when the test
// process exits unless CNC_KEEP_TEST_DIRS is set.
//
// Statuses: 0 the script ended (`end`, or used up while the program waits
// for input) or the program ended itself; 2 a bad script; 3 a wait_text or
// wait_program timed out; 4 the real-time limit (CNC_TIME_LIMIT seconds)
// ran out; 128 + n killed by signal n; kNotStarted, kKilled below.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::support {

inline constexpr int kNotStarted = -1;  // the program could not be started
inline constexpr int kKilled = -2;      // killed after timeout_s real seconds

struct SessionResult {
  int status = kNotStarted;
  std::string dir;  // the session directory
};

// Runs `program` (a program of the bin directory, or a path) on `script` with CNC_SESSION=<session_dir> (a fresh
// temporary directory when empty) and CNC_DOS_ROOT=<dos_root> (a fresh one
// when empty); `env` adds "NAME=value" settings (e.g. "CNC_TIME_LIMIT=5").
// Waits at most timeout_s seconds, then kills the program.
SessionResult run_session(std::string_view program, std::string_view script,
                          const std::string& dos_root = {},
                          const std::string& session_dir = {}, int timeout_s = 60,
                          const std::vector<std::string>& env = {});

// A fresh temporary directory.
std::string make_temp_dir();
// Path of a program in the bin directory.
std::string bin_path(std::string_view program);
// A copy of a program of the bin directory alone in a fresh temporary
// directory, so that none of the programs it starts in place is installed
// beside it; its path ("" when it cannot be made).
std::string lone_copy(std::string_view program);

// A whole file ("" when missing).
std::string read_file(const std::string& path);
// <dir>/snaps/<name>.txt: 30 lines of 80 characters, UTF-8.
std::string snap_text(const std::string& dir, std::string_view name);
// One row (1..30) of that snapshot, UTF-8, 80 characters ("" when missing).
std::string snap_row(const std::string& dir, std::string_view name, int row);
// <dir>/snaps/<name>.grid: 2400 code page 866 bytes.
std::string snap_grid(const std::string& dir, std::string_view name);

// A colour of a snapshot's picture.
struct SnapRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const SnapRgb&) const = default;
};
// The pixels of a snapshot's picture, row by row.
struct SnapImage {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // w * h * 3
  bool ok() const;
  // The pixel at (x, y); black outside the picture.
  SnapRgb at(int x, int y) const;
  // True when some pixel of text cell (row, col) (8 x 16, 1-based) is `c`.
  bool cell_has(int row, int col, SnapRgb c) const;
};
// <dir>/snaps/<name>.png, as the sessions write it (8-bit RGB, filter 0,
// zlib stored blocks); not ok() when it is missing or cannot be read.
SnapImage snap_image(const std::string& dir, std::string_view name);
// A session log, e.g. read_log(dir, "exec.log").
std::string read_log(const std::string& dir, std::string_view log);
// The lines of a text.
std::vector<std::string> lines(std::string_view text);

}  // namespace plat::support
