// Running a program in a scripted session (see plat/session_run.h).
#include "plat/session_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plat/xserver.h"

namespace plat::support {
namespace {

std::vector<std::string>& temp_dirs() {
  static auto* dirs = new std::vector<std::string>;  // used by the exit handler
  return *dirs;
}

void remove_temp_dirs() {
  if (std::getenv("CNC_KEEP_TEST_DIRS")) return;
  for (const std::string& d : temp_dirs()) {
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
  }
}

std::string bin_dir() {
  if (const char* d = std::getenv("CNC_BIN_DIR"); d && *d) return d;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin").string();
}

}  // namespace

std::string make_temp_dir() {
  static bool registered = false;
  if (!registered) {
    std::atexit(remove_temp_dirs);
    registered = true;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/cnc-session-XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  temp_dirs().push_back(templ);
  return templ;
}

std::string bin_path(std::string_view program) { return bin_dir() + "/" + std::string(program); }

SessionResult run_session(std::string_view program, std::string_view script,
                          const std::string& dos_root, const std::string& session_dir,
                          int timeout_s, const std::vector<std::string>& env) {
  SessionResult r;
  r.dir = session_dir.empty() ? make_temp_dir() : session_dir;
  std::error_code ec;
  std::filesystem::create_directories(r.dir, ec);
  const std::string root = dos_root.empty() ? make_temp_dir() : dos_root;
  {
    std::ofstream f(r.dir + "/script.txt", std::ios::binary | std::ios::trunc);
    f << script;
    if (!f) return r;
  }
  const std::string bin = bin_path(program);
  if (::access(bin.c_str(), X_OK) != 0) return r;
  std::vector<std::string> all = {"CNC_SESSION=" + r.dir, "CNC_DOS_ROOT=" + root};
  all.insert(all.end(), env.begin(), env.end());
  const int pid = spawn({bin}, all, r.dir + "/output.log");
  if (pid < 0) return r;
  const int status = wait_for(pid, timeout_s * 1000, true);
  r.status = status < 0 ? kKilled : status;
  return r;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string snap_text(const std::string& dir, std::string_view name) {
  return read_file(dir + "/snaps/" + std::string(name) + ".txt");
}

std::string snap_grid(const std::string& dir, std::string_view name) {
  return read_file(dir + "/snaps/" + std::string(name) + ".grid");
}

std::string snap_row(const std::string& dir, std::string_view name, int row) {
  const std::vector<std::string> l = lines(snap_text(dir, name));
  if (row < 1 || row > static_cast<int>(l.size())) return {};
  return l[static_cast<std::size_t>(row - 1)];
}

std::string read_log(const std::string& dir, std::string_view log) {
  return read_file(dir + "/" + std::string(log));
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.emplace_back(l);
    start = end + 1;
  }
  return out;
}

}  // namespace plat::support
