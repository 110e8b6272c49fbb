// The runtime core: run mode, the poll every input read goes through, the
// idle rule, logs and the end of a program.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/program_end.h"
#include "plat/testing.h"
#include "runtime.h"

namespace plat {
namespace {

// The port log's own buffer (see port_log_append_now): `used` grows only
// after the bytes below it are in place, so a signal handler that writes the
// buffer out never sees half a line.
constexpr std::size_t kPortLogBuffer = 1 << 16;
struct PortLog {
  int fd = -1;
  volatile sig_atomic_t used = 0;
  char bytes[kPortLogBuffer];
};

PortLog& port_log_file() {
  static PortLog* l = new PortLog;
  return *l;
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void port_log_close() {
  PortLog& l = port_log_file();
  rt::port_log_write_out();
  if (l.fd >= 0) ::close(l.fd);
  l.fd = -1;
}

struct Runtime {
  rt::Mode mode = rt::Mode::None;
  std::string name;
  std::string session_dir;
  const rt::WindowBackend* window = nullptr;
  // Idle rule.
  std::int32_t idle_polls = 0;
  std::uint64_t last_generation = 0;
  std::int32_t idle_limit = 0;
  std::int64_t last_pump = 0;  // CLOCK_MONOTONIC of the window's last pump
  // Logs.
  std::string log_dir;
  std::map<std::string, std::FILE*, std::less<>> files;
  std::map<std::string, std::vector<std::string>, std::less<>> memory;
};

Runtime& R() {
  // Never destroyed: the exit handlers still use it.
  static Runtime* r = new Runtime;
  return *r;
}

}  // namespace

const std::string& program_name() { return R().name; }

[[noreturn]] void end_program() {
  file_close_all();
  rt::at_exit();
  std::exit(0);
}

namespace testing {
const char* InputExhausted::what() const noexcept {
  return "the program waits for input and none is queued";
}
}  // namespace testing

namespace rt {

Mode mode() { return R().mode; }
void set_mode(Mode m) { R().mode = m; }
void set_program_name(std::string_view name) { R().name = std::string(name); }
bool virtual_clock() { return R().mode != Mode::Window; }

namespace {
bool g_waits_left_out = false;
}  // namespace

bool waits_left_out() { return g_waits_left_out; }
void set_waits_left_out(bool on) { g_waits_left_out = on; }

void set_window_backend(const WindowBackend* backend) { R().window = backend; }
const WindowBackend* window_backend() { return R().window; }

void poll(PollKind kind) {
  Runtime& r = R();
  // A termination signal ends the program here, in order.
  if (termination_requested()) end_program();
  const std::uint64_t gen = detail::screen_generation();
  const bool changed = gen != r.last_generation;
  r.last_generation = gen;
  if (changed || kind == PollKind::Busy || !key_buffer_empty())
    r.idle_polls = 0;
  else if (kind == PollKind::Waiting && r.idle_polls < INT32_MAX)
    ++r.idle_polls;

  if (r.mode == Mode::Window) {
    // A busy program polls often: its window takes events about every
    // millisecond, which keeps it alive without slowing the program.
    const bool waiting = r.idle_polls >= 2;
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::int64_t now = ts.tv_sec * kNsPerSecond + ts.tv_nsec;
    if (r.window && (waiting || now - r.last_pump >= 1000000)) {
      r.window->pump(waiting);
      r.last_pump = now;
    }
  } else {
    advance_ns(kind == PollKind::Clock ? kClockQuantumNs : kPollQuantumNs);
  }
  if (session_active()) {
    session_step();
  } else if (r.mode == Mode::Headless && idle()) {
    // Plain headless run without a script: nothing can ever arrive.
    finish(kStatusOk, "the program waits for input and no script is given");
  } else if (r.mode == Mode::InProcess && r.idle_limit > 0 &&
             r.idle_polls >= r.idle_limit) {
    r.idle_polls = 0;
    throw testing::InputExhausted();
  }
}

bool idle() {
  return R().idle_polls >= kIdlePolls && key_buffer_empty() &&
         !session_input_pending();
}
std::int32_t idle_polls() { return R().idle_polls; }
void reset_idle() { R().idle_polls = 0; }
void set_idle_limit(std::int32_t polls) { R().idle_limit = polls < 0 ? 0 : polls; }

// ------------------------------------------------------------------ logs --

void logs_reset() {
  Runtime& r = R();
  port_log_close();
  for (auto& [name, f] : r.files) std::fclose(f);
  r.files.clear();
  r.memory.clear();
  r.log_dir.clear();
}

void logs_open(const std::string& dir, bool truncate) {
  ports_log_settle();
  Runtime& r = R();
  port_log_close();
  for (auto& [name, f] : r.files) std::fclose(f);
  r.files.clear();
  r.log_dir = dir;
  if (truncate && !dir.empty()) {
    for (const char* n : {"exec.log", "ports.log", "commands.log", "session.log"}) {
      if (std::FILE* f = std::fopen((dir + "/" + n).c_str(), "w")) std::fclose(f);
    }
  }
}

void logs_flush() {
  ports_log_settle();
  port_log_write_out();
  for (auto& [name, f] : R().files) std::fflush(f);
}

void port_log_append_now(const char* line, std::size_t size) {
  PortLog& l = port_log_file();
  if (l.fd < 0) return;
  if (static_cast<std::size_t>(l.used) + size > kPortLogBuffer) port_log_write_out();
  if (size > kPortLogBuffer) {
    write_all(l.fd, line, size);
    return;
  }
  const std::size_t at = static_cast<std::size_t>(l.used);
  for (std::size_t i = 0; i < size; ++i) l.bytes[at + i] = line[i];
  l.used = static_cast<sig_atomic_t>(at + size);
}

void port_log_write_out() {
  PortLog& l = port_log_file();
  const std::size_t n = static_cast<std::size_t>(l.used);
  if (l.fd < 0 || n == 0) return;
  // Written before it is let go: a handler that comes in between writes the
  // lines once more rather than overwriting them.
  write_all(l.fd, l.bytes, n);
  l.used = 0;
}

const std::vector<std::string>& log_memory(std::string_view log) {
  Runtime& r = R();
  auto it = r.memory.find(log);
  if (it == r.memory.end()) it = r.memory.emplace(std::string(log), std::vector<std::string>{}).first;
  return it->second;
}

void set_session_dir(const std::string& dir) { R().session_dir = dir; }

void at_exit() {
  static bool done = false;
  if (done) {
    // Called again as the last exit handler after end_program() called it:
    // the lines the handlers between wrote (the valves set off).
    logs_flush();
    return;
  }
  done = true;
  if (session_active()) {
    session_program_ended();
    session_save();
  }
  logs_flush();
  Runtime& r = R();
  if (r.mode == Mode::Window && r.window) r.window->close();
}

}  // namespace rt

namespace detail {

bool headless() { return R().mode != rt::Mode::Window; }

const std::string& session_dir() { return R().session_dir; }

void log_line(std::string_view log, std::string_view line) {
  Runtime& r = R();
  if (r.mode == rt::Mode::InProcess) {
    auto it = r.memory.find(log);
    if (it == r.memory.end())
      it = r.memory.emplace(std::string(log), std::vector<std::string>{}).first;
    it->second.emplace_back(line);
  }
  if (r.log_dir.empty()) return;
  if (log == "ports.log") {
    PortLog& l = port_log_file();
    if (l.fd < 0)
      l.fd = ::open((r.log_dir + "/ports.log").c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (l.fd < 0) return;
    std::string whole(line);
    whole += '\n';
    rt::port_log_append_now(whole.data(), whole.size());
    return;
  }
  auto it = r.files.find(log);
  if (it == r.files.end()) {
    std::FILE* f = std::fopen((r.log_dir + "/" + std::string(log)).c_str(), "a");
    if (!f) return;
    it = r.files.emplace(std::string(log), f).first;
  }
  std::fwrite(line.data(), 1, line.size(), it->second);
  std::fputc('\n', it->second);
  // The port log is written out in pieces (above); the others are flushed
  // line by line so that a run cut short still shows how far it got.
  std::fflush(it->second);
}

void poll(bool waiting) { rt::poll(waiting ? rt::PollKind::Waiting : rt::PollKind::Busy); }

const std::string& exe_dir() {
  static const std::string dir = [] {
    std::string p(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", p.data(), p.size() - 1);
    if (n <= 0) return std::string(".");
    p.resize(static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
  }();
  return dir;
}

std::string runtime_dir() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* dir = std::getenv(name);
    if (dir && dir[0] == '/' && host_is_dir(dir)) return dir;
  }
  return "/tmp";
}

}  // namespace detail
}  // namespace plat
