// Process helpers and a private Xvfb server for tests and benchmarks.
#include "plat/xserver.h"

#include "plat/session_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat::support {

// Starts, waits for and stops child processes, and on top of that runs a private Xvfb server and
// the X tools. run_command joins spawn and wait_for, while start_xserver forks by itself because
// it needs a pipe to learn the display number. A child that was started stays a zombie after its
// end until wait_for or stop_xserver collects it. read_xwd stands apart and turns a window dump
// into plain pixels.
void pause_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&ts, nullptr);
}

std::string window_tools_missing() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"})
    if (!have_program(tool)) return std::string(tool) + " is not installed";
  return {};
}

std::string start_window_test_server(XServer& x, const std::string& screen) {
  if (std::string missing = window_tools_missing(); !missing.empty()) return missing;
  std::string error;
  if (!start_xserver(x, error, screen)) return error.empty() ? "Xvfb did not start" : error;
  return {};
}

std::string xdotool(const XServer& x, const std::vector<std::string>& args, int timeout_s,
                    int* status) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  const int st = run_command(argv, {"DISPLAY=" + x.display}, &out, timeout_s);
  if (status) *status = st;
  return out;
}

namespace {

// In the child: the environment additions, output, then the program.
[[noreturn]] void exec_child(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, int out_fd) {
  // An entry without = unsets the variable. The changes touch only the child, not the calling
  // process.
  for (const std::string& e : env) {
    const auto eq = e.find('=');
    if (eq == std::string::npos) ::unsetenv(e.c_str());
    else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  const int devnull = ::open("/dev/null", O_RDWR);
  if (devnull >= 0) ::dup2(devnull, 0);
  const int out = out_fd >= 0 ? out_fd : devnull;
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A name with a slash is run as it is; others are looked up on PATH. If exec fails, _exit skips
  // the exit handlers inherited from the parent, which would delete the parent's temporary
  // directories, and the parent sees status 127.
  if (argv[0].find('/') != std::string::npos) ::execv(args[0], args.data());
  else ::execvp(args[0], args.data());
  ::_exit(127);
}

}  // namespace

bool have_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    const std::string p = dir + "/" + std::string(name);
    if (::access(p.c_str(), X_OK) == 0) return true;
  }
  return false;
}

int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log_path) {
  if (argv.empty()) return -1;
  const int out = log_path.empty()
                      ? -1
                      : ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(argv, env, out);
  if (out >= 0) ::close(out);
  return pid < 0 ? -1 : static_cast<int>(pid);
}

int wait_for(int pid, int timeout_ms, bool kill_after) {
  // waitpid and kill give 0 and negative pids a wider meaning: kill with -1 would reach every
  // process the user may signal.
  if (pid <= 0) return -1;
  // Time is counted in 2 ms sleeps, not read from a clock, so a wait can run somewhat over. The
  // child is looked at before the limit, so a timeout of 0 still collects one that has ended.
  for (int waited = 0;; waited += 2) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0 && errno != EINTR) return -1;
    if (waited >= timeout_ms) break;
    pause_ms(2);
  }
  if (kill_after) {
    ::kill(pid, SIGKILL);
    // Collects the killed child so that no zombie is left; its status is dropped and the caller
    // gets -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  return -1;
}

int run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                std::string* out, int timeout_s) {
  // Output goes to a file, not a pipe, so the child cannot stall on a full pipe while wait_for
  // sleeps. The file takes standard error too.
  char path[] = "/tmp/plat-cmd-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return -1;
  ::close(fd);
  const int pid = spawn(argv, env, path);
  const int status = wait_for(pid, timeout_s * 1000, true);
  if (out) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
  }
  ::unlink(path);
  return status;
}

bool start_xserver(XServer& x, std::string& error, const std::string& screen) {
  // Forgets a pid that x held without ending it, so a running server must be stopped first.
  x = XServer{};
  if (!have_program("Xvfb")) {
    error = "Xvfb is not installed";
    return false;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // pipe leaves this descriptor open across exec, so Xvfb can write its display number to it.
    const std::string fd = std::to_string(fds[1]);
    exec_child({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
                "-noreset"},
               {}, -1);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    error = "fork failed";
    return false;
  }
  std::string number;
  // Each poll counts as 100 ms even when a byte is ready, so there are at most 100; "99" and a
  // newline take three and give :99. The parent has closed its write end, so a server that dies
  // early ends the wait with end of file.
  for (int waited = 0; waited < 10000;) {
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, 100);
    waited += 100;
    if (r <= 0) continue;
    char c;
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    error = "Xvfb did not report a display";
    return false;
  }
  x.pid = static_cast<int>(pid);
  x.display = ":" + number;
  return true;
}

bool read_xwd(const std::string& path, XwdImage& img, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  const std::string d = ss.str();
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(d[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(d[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(d[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(d[at + 3]));
  };
  if (d.size() < 100) {
    error = "too short for an XWD header";
    return false;
  }
  // Header fields have their most significant byte first, whatever byte_order says about the
  // pixels.
  const unsigned header_size = be32(0), version = be32(4), format = be32(8);
  const unsigned width = be32(16), height = be32(20), byte_order = be32(28);
  const unsigned bpp = be32(44), bytes_per_line = be32(48), visual = be32(52);
  const unsigned masks[3] = {be32(56), be32(60), be32(64)};
  const unsigned ncolors = be32(76);
  // TrueColor (4), or DirectColor (5) whose channels go through the colour map.
  if (version != 7 || format != 2 || (visual != 4 && visual != 5) || (bpp != 32 && bpp != 24)) {
    error = "not a TrueColor or DirectColor ZPixmap XWD dump";
    return false;
  }
  const std::size_t data = static_cast<std::size_t>(header_size) + ncolors * 12ull;
  // These tests come before img is changed. The last one puts the colour map and each pixel row
  // inside the file, which the unchecked indexing below relies on.
  if (width == 0 || height == 0 || width > 8192 || height > 8192 ||
      bytes_per_line < width * (bpp / 8) ||
      data + static_cast<std::size_t>(bytes_per_line) * height > d.size()) {
    error = "XWD sizes do not fit the file";
    return false;
  }
  // Colour map entries: pixel (32 bits), red, green, blue (16 bits), flags, pad.
  std::vector<unsigned> cmap[3];
  if (visual == 5) {
    for (int c = 0; c < 3; ++c) cmap[c].resize(ncolors);
    for (unsigned i = 0; i < ncolors; ++i) {
      const std::size_t at = header_size + i * 12ull;
      for (int c = 0; c < 3; ++c)
        cmap[c][i] = static_cast<unsigned char>(d[at + 4 + 2 * c]);  // high byte
    }
  }
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.rgb.assign(static_cast<std::size_t>(width) * height, 0);
  const unsigned step = bpp / 8;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + x * step;
      unsigned p = 0;
      for (unsigned k = 0; k < step; ++k) {
        const unsigned b = static_cast<unsigned char>(d[at + k]);
        // Bytes 33 22 11 00 with byte_order 0, and 00 11 22 33 otherwise, both give 0x00112233.
        p |= byte_order == 0 ? b << (8 * k) : b << (8 * (step - 1 - k));
      }
      unsigned rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const unsigned m = masks[c];
        // A zero mask has no set bit, so the search for the lowest one would not end.
        if (!m) continue;
        unsigned shift = 0;
        while (!((m >> shift) & 1u)) ++shift;
        unsigned v = (p & m) >> shift;
        const unsigned top = m >> shift;  // e.g. 255
        // In DirectColor v is an index into the channel's map; otherwise it is scaled to 0..255,
        // so 16 of 31 becomes 131.
        if (visual == 5 && v < cmap[c].size()) v = cmap[c][v];
        else v = top ? v * 255u / top : 0;
        rgb |= v << (16 - 8 * c);
      }
      img.rgb[static_cast<std::size_t>(y) * width + x] = rgb;
    }
  }
  return true;
}

void stop_xserver(XServer& x) {
  if (x.pid > 0) {
    ::kill(x.pid, SIGTERM);
    // SIGTERM lets Xvfb remove its lock file; after 3 seconds it is killed. A result of 0 or more
    // means the child has already been collected.
    if (wait_for(x.pid, 3000, false) < 0) {
      ::kill(x.pid, SIGKILL);
      ::waitpid(x.pid, nullptr, 0);
    }
  }
  x = XServer{};
}

namespace {
// Global because an exit handler takes no arguments.
XServer g_bench_server;
void stop_bench_server() { stop_xserver(g_bench_server); }
}  // namespace

bool prepare_window_bench(const char* bench) {
  std::string error;
  // When the start fails, pid stays -1 and the handler signals nothing.
  std::atexit(stop_bench_server);
  if (start_xserver(g_bench_server, error)) {
    ::setenv("DISPLAY", g_bench_server.display.c_str(), 1);
  } else if (!std::getenv("DISPLAY")) {
    std::printf("%s: window skipped (%s and no DISPLAY)\n", bench, error.c_str());
    return false;
  }
  ::unsetenv("CNC_SESSION");
  ::setenv("CNC_BACKEND", "sdl", 1);
  const std::string root = make_temp_dir();
  ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
  return true;
}

}  // namespace plat::support
