// The runtime core: run mode, the poll every input read goes through, the
// idle rule, logs and the end of a program.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

// The port log's own buffer.  The main thread appends whole lines and
// writes them out in pieces of whole lines, each at most PIPE_BUF bytes (a
// pipe takes such a write whole or not at all), with the lock held; a pipe
// or socket is written without blocking, the lock let go while it is full.
// An end that cannot wait for the main thread (the watchdog, a signal
// handler) writes only what was not handed to write() yet: `handed` counts
// the bytes written, `writing` is the end of the piece inside write() now.
constexpr std::size_t kPortLogBuffer = 1 << 16;
constexpr std::size_t kPortLogPiece = PIPE_BUF;
struct PortLog {
  std::atomic<int> fd{-1};
  std::atomic<int> held{0};
  std::atomic<std::size_t> used{0};
  std::atomic<std::size_t> handed{0};
  std::atomic<std::size_t> writing{0};  // 0: no write in progress
  char bytes[kPortLogBuffer] = {};
};
constinit PortLog g_port_log;
// How often this thread has taken the lock (it is taken again by nested
// calls, and a signal handler sees that it interrupted the holder).
thread_local int t_port_log_depth = 0;

std::int64_t monotonic_ms() { return rt::monotonic_ns() / 1000000; }

void pause_ms(long ms) {
  timespec ts{0, ms * 1000000};
  ::nanosleep(&ts, nullptr);
}

// Bytes of the next piece of `size` bytes of whole lines.
std::size_t piece_size(const char* data, std::size_t size) {
  if (size <= kPortLogPiece) return size;
  std::size_t n = kPortLogPiece;
  while (n > 0 && data[n - 1] != '\n') --n;
  return n == 0 ? kPortLogPiece : n;
}

// Writes whole lines until `deadline_ms` (monotonic) at the latest; a full
// pipe is waited for.  Stops at an error: the file takes no more.
void write_lines_until(int fd, const char* data, std::size_t size, std::int64_t deadline_ms) {
  while (size > 0) {
    const std::size_t n = piece_size(data, size);
    const ssize_t w = ::write(fd, data, n);
    if (w > 0) {
      data += w;
      size -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    const std::int64_t left = deadline_ms - monotonic_ms();
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left > 0) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left > 100 ? 100 : left));
      continue;
    }
    return;
  }
}

// Waits for a full pipe with the lock let go, and takes it again.
void wait_writable_unheld(int fd) {
  PortLog& l = g_port_log;
  const int depth = t_port_log_depth;
  t_port_log_depth = 0;
  l.held.store(0, std::memory_order_release);
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, 100);
  while (l.held.exchange(1, std::memory_order_acquire) != 0) pause_ms(1);
  t_port_log_depth = depth;
}

// Writes the buffer out; the lock is held.  What the file does not take
// (it is full or at its size limit) is dropped: the program goes on.
void port_log_flush_held() {
  PortLog& l = g_port_log;
  const int fd = l.fd.load();
  std::size_t at = l.handed.load();
  while (fd >= 0 && at < l.used.load()) {
    const std::size_t n = piece_size(l.bytes + at, l.used.load() - at);
    l.writing.store(at + n);
    const ssize_t w = ::write(fd, l.bytes + at, n);
    if (w > 0) {
      at += static_cast<std::size_t>(w);
      l.handed.store(at);
      l.writing.store(0);
      continue;
    }
    l.writing.store(0);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_writable_unheld(fd);
      at = l.handed.load();
      continue;
    }
    break;
  }
  l.used.store(0);
  l.handed.store(0);
}

void port_log_close() {
  PortLog& l = g_port_log;
  rt::port_log_lock();
  port_log_flush_held();
  const int fd = l.fd.exchange(-1);
  if (fd >= 0) ::close(fd);
  rt::port_log_unlock();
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
  int status_while_waiting = rt::kStatusOk;  // see set_status_of_end_while_waiting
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

void set_status_of_end_while_waiting(int status) { R().status_while_waiting = status; }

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
    const std::int64_t now = monotonic_ns();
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
    finish(status_of_end_while_waiting(), "the program waits for input and no script is given");
  } else if (r.mode == Mode::InProcess && r.idle_limit > 0 &&
             r.idle_polls >= r.idle_limit) {
    r.idle_polls = 0;
    throw testing::InputExhausted();
  }
}

int status_of_end_while_waiting() { return R().status_while_waiting; }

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

void port_log_lock() {
  if (t_port_log_depth++ > 0) return;
  while (g_port_log.held.exchange(1, std::memory_order_acquire) != 0) pause_ms(1);
}

void port_log_unlock() {
  if (--t_port_log_depth > 0) return;
  g_port_log.held.store(0, std::memory_order_release);
}

void port_log_append_now(const char* line, std::size_t size) {
  PortLog& l = g_port_log;
  if (l.fd.load() < 0 || size > kPortLogBuffer) return;
  port_log_lock();
  if (l.used.load() + size > kPortLogBuffer) port_log_flush_held();
  const std::size_t at = l.used.load();
  std::memcpy(l.bytes + at, line, size);
  l.used.store(at + size);
  port_log_unlock();
}

void port_log_write_out() {
  port_log_lock();
  port_log_flush_held();
  port_log_unlock();
}

void port_log_write_at_end(const char* tail, std::size_t size, bool keep) {
  PortLog& l = g_port_log;
  // Taken: nobody else writes now.  Interrupted (a handler on the thread
  // that holds the lock) or busy (the main thread stuck inside write()):
  // the piece being written is left to that write.
  bool taken = false;
  if (t_port_log_depth == 0) {
    const std::int64_t until = monotonic_ms() + 200;
    while (!(taken = l.held.exchange(1, std::memory_order_acquire) == 0) &&
           monotonic_ms() < until)
      pause_ms(1);
  }
  const int fd = l.fd.load();
  if (fd >= 0) {
    const std::int64_t deadline = monotonic_ms() + 2000;
    const std::size_t writing = taken ? 0 : l.writing.load();
    const std::size_t from = writing != 0 ? writing : l.handed.load();
    const std::size_t used = l.used.load();
    if (from < used) write_lines_until(fd, l.bytes + from, used - from, deadline);
    // The run of identical reads held back came before the tail.
    char pending[96];
    if (const std::size_t n = ports_log_pending(pending, sizeof pending); n > 0)
      write_lines_until(fd, pending, n, deadline);
    write_lines_until(fd, tail, size, deadline);
  }
  if (taken) {
    l.used.store(0);
    l.handed.store(0);
    // A run held back is in the file now.
    ports_log_forget_pending();
    if (!keep) l.held.store(0, std::memory_order_release);
  }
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
    // the lines the handlers between wrote (the valves set off), and the
    // state with the ports as they left them.
    logs_flush();
    if (session_active()) session_save();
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
    PortLog& l = g_port_log;
    if (l.fd.load() < 0) {
      const int fd = ::open((r.log_dir + "/ports.log").c_str(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) return;
      // A pipe that is full must not hold up the program, nor the end.
      struct stat st {};
      if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      l.fd.store(fd);
    }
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
