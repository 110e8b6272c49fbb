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

// Runs a program on a script in a session directory and reads back what it left there. run_session
// writes script.txt, sets up the environment and hands the process to spawn and wait_for; the log
// and snapshot readers then need only the directory it returns, so they belong after the run has
// ended. Directories from make_temp_dir go into one shared list, which an exit handler deletes.
std::vector<std::string>& temp_dirs() {
  // Held by a pointer that is never freed: a plain static vector would first be built after
  // make_temp_dir registers its handler, so exit would destroy it before the handler walks it.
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

// A test binary at /b/tests/t gives /b/bin. An empty CNC_BIN_DIR counts as unset.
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
  // mkdtemp fills in the XXXXXX within templ itself, so the name recorded and returned is the one
  // created.
  if (!::mkdtemp(templ.data())) return {};
  temp_dirs().push_back(templ);
  return templ;
}

std::string bin_path(std::string_view program) { return bin_dir() + "/" + std::string(program); }

std::string lone_copy(std::string_view program) {
  const std::string dir = make_temp_dir();
  if (dir.empty()) return {};
  const std::string to = dir + "/" + std::string(program);
  std::error_code ec;
  std::filesystem::copy_file(bin_path(program), to, ec);
  return ec ? std::string() : to;
}

SessionResult run_session(std::string_view program, std::string_view script,
                          const std::string& dos_root, const std::string& session_dir,
                          int timeout_s, const std::vector<std::string>& env) {
  // status starts as kNotStarted, so the early returns below need only return r.
  SessionResult r;
  r.dir = session_dir.empty() ? make_temp_dir() : session_dir;
  std::error_code ec;
  std::filesystem::create_directories(r.dir, ec);
  const std::string root = dos_root.empty() ? make_temp_dir() : dos_root;
  {
    // The block closes the stream, so the whole script is written out before the program starts.
    std::ofstream f(r.dir + "/script.txt", std::ios::binary | std::ios::trunc);
    f << script;
    if (!f) return r;
  }
  const std::string bin =
      program.find('/') == std::string_view::npos ? bin_path(program) : std::string(program);
  if (::access(bin.c_str(), X_OK) != 0) return r;
  // The per-user settings of the one who runs the tests stay out of it.
  std::vector<std::string> all = {"CNC_SESSION=" + r.dir, "CNC_DOS_ROOT=" + root,
                                  "XDG_CONFIG_HOME=" + r.dir + "/config"};
  // These come last and the child applies settings in order, so a second CNC_DOS_ROOT here wins;
  // an entry with no = removes that variable.
  all.insert(all.end(), env.begin(), env.end());
  const int pid = spawn({bin}, all, r.dir + "/output.log");
  if (pid < 0) return r;
  // A timeout gives a negative value and so kKilled; a program that dies of signal 11 by itself
  // gives 139.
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

bool SnapImage::ok() const {
  return w > 0 && h > 0 && px.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
}

SnapRgb SnapImage::at(int x, int y) const {
  if (!ok() || x < 0 || y < 0 || x >= w || y >= h) return {};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
  return {px[i], px[i + 1], px[i + 2]};
}

bool SnapImage::cell_has(int row, int col, SnapRgb c) const {
  // Row 5, column 10 covers y 64 to 79 and x 72 to 79.
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = (col - 1) * 8; x < col * 8; ++x)
      if (at(x, y) == c) return true;
  return false;
}

namespace {

std::uint32_t be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

}  // namespace

SnapImage snap_image(const std::string& dir, std::string_view name) {
  const std::string f = read_file(dir + "/snaps/" + std::string(name) + ".png");
  SnapImage img;
  std::string z;
  // Chunks follow the 8-byte signature. Each has a length, a type, its data and a checksum, so 12
  // bytes beyond the data; the checksum is not compared.
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t len = be32(f, at);
    if (at + 12 + len > f.size()) break;
    const std::string type = f.substr(at + 4, 4);
    if (type == "IHDR" && len >= 8) {
      img.w = static_cast<int>(be32(f, at + 8));
      img.h = static_cast<int>(be32(f, at + 12));
    } else if (type == "IDAT") {
      // The IDAT chunks of a picture form one zlib stream, and a block may cross from one to the
      // next, so they are joined first.
      z += f.substr(at + 8, len);
    }
    at += 12 + len;
  }
  std::string raw;
  for (std::size_t at = 2; at + 5 <= z.size();) {  // after the zlib header
    const bool last = (z[at] & 1) != 0;
    // Five bytes precede a stored block's data: a flag byte, the length with its low byte first,
    // and the length's complement. Length bytes 00 04 mean 1024.
    const std::size_t n = static_cast<unsigned char>(z[at + 1]) |
                          (static_cast<std::size_t>(static_cast<unsigned char>(z[at + 2])) << 8);
    raw += z.substr(at + 5, n);
    at += 5 + n;
    if (last) break;
  }
  if (img.w <= 0 || img.h <= 0) return SnapImage{};
  // Each row starts with a filter byte, so 640 pixels take 1921 bytes. The copy below skips that
  // byte, which is right only for filter 0.
  const std::size_t stride = static_cast<std::size_t>(img.w) * 3 + 1;
  if (raw.size() < stride * static_cast<std::size_t>(img.h)) return SnapImage{};
  for (std::size_t y = 0; y < static_cast<std::size_t>(img.h); ++y)
    img.px.insert(img.px.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                  raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  return img;
}

std::string snap_row(const std::string& dir, std::string_view name, int row) {
  const std::vector<std::string> l = lines(snap_text(dir, name));
  if (row < 1 || row > static_cast<int>(l.size())) return {};
  return l[static_cast<std::size_t>(row - 1)];
}

std::string read_log(const std::string& dir, std::string_view log) {
  return read_file(dir + "/" + std::string(log));
}

// Empty lines between others are kept, so that snap_row counts rows correctly, but a final newline
// adds none: a, two newlines and b give three lines.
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
