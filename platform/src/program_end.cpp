// Signals that end a program, in order or (at a fault) with the outputs it
// holds left safe, and the watchdog that ends a program that does not reach
// its end after a signal.
#include "plat/program_end.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace plat {

namespace {

// The signals that end a process by default, each ending the program in
// order: the terminating ones, and of those that would also dump core the
// ones that say nothing is wrong with the program itself (SIGQUIT asked
// for from the keyboard; SIGXCPU and SIGXFSZ at a CPU-time or file-size
// limit: a write past the size limit then fails with EFBIG instead, which
// the logs live with).  The real-time signals SIGRTMIN..SIGRTMAX as well.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The faults, which end the program at once (the fault bytes and the port
// log written): the program's own errors, and SIGTRAP and SIGSYS (a trap or
// a system call refused to it).  One of the first four that comes from the
// kernel repeats at its instruction when the handler returns; the others
// are raised again.
struct Fault {
  int sig;
  bool repeats;
};
constexpr Fault kFaultSignals[] = {{SIGSEGV, true}, {SIGBUS, true},   {SIGFPE, true},
                                   {SIGILL, true},  {SIGABRT, false}, {SIGTRAP, false},
                                   {SIGSYS, false}};
constexpr int kFaultCount = static_cast<int>(sizeof kFaultSignals / sizeof kFaultSignals[0]);
// How long an end in order may take after the signal.
constexpr time_t kEndGraceSeconds = 2;

volatile sig_atomic_t g_requested = 0;  // the signal, 0 for none
bool g_installed = false;
sem_t g_wake;
struct sigaction g_former[kFaultCount];

// The fault bytes: `count` is set last, so a handler sees whole entries.
constexpr int kMaxFaultBytes = 8;
PortByte g_bytes[kMaxFaultBytes];
volatile sig_atomic_t g_byte_count = 0;
// Seconds east of UTC, for the time of day of the log lines in a window run
// (localtime_r is not for signal handlers).
long g_utc_offset = 0;
// The session log, where the watchdog notes its end ("" for none).
char g_note_log[1024] = {};

void say(const char* text) {
  ssize_t r = ::write(2, text, std::strlen(text));
  (void)r;
}

// "hh:mm:ss.mmm" of now, as the logs write it.
void log_time_now(char* out) {
  std::int64_t ms;
  if (rt::virtual_clock()) {
    ms = rt::now_ns() / 1000000;
  } else {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    ms = (static_cast<std::int64_t>(ts.tv_sec) + g_utc_offset) * 1000 + ts.tv_nsec / 1000000;
  }
  rt::format_log_time(ms, out);
}

// Appends the upper-case hex digits of v (at least `digits` of them).
char* put_hex(char* p, unsigned v, int digits) {
  char tmp[8];
  int n = 0;
  do {
    tmp[n++] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  } while ((v != 0 || n < digits) && n < 8);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

char* put_text(char* p, const char* text) {
  while (*text) *p++ = *text++;
  return p;
}

// The fault bytes' log lines, then the port log's write-out (see
// port_log_write_at_end); async-signal-safe.
void write_end_bytes(bool keep_log) {
  char tail[kMaxFaultBytes * 48];
  char* p = tail;
  const int n = g_byte_count;
  for (int i = 0; i < n; ++i) {
    log_time_now(p);
    p += std::strlen(p);
    p = put_text(p, " out ");
    p = put_hex(p, static_cast<unsigned>(g_bytes[i].port), 1);
    *p++ = ' ';
    p = put_hex(p, static_cast<unsigned>(g_bytes[i].value), 2);
    *p++ = '\n';
  }
  rt::port_log_write_at_end(tail, static_cast<std::size_t>(p - tail), keep_log);
}

// Ends the process by `sig` as its default action does (a core file left
// out: the program ended in order, or its watchdog ended it), so that the
// parent sees what ended it; async-signal-safe.
[[noreturn]] void die_of(int sig) {
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// The last exit handler: a program ended after a signal dies of it.
extern "C" void report_ending_signal() {
  if (g_requested == 0) return;
  std::fflush(nullptr);
  die_of(g_requested);
}

extern "C" void on_ending_signal(int sig) {
  if (g_requested) return;
  g_requested = sig;
  sem_post(&g_wake);
}

extern "C" void on_fault(int sig, siginfo_t* info, void*) {
  write_end_bytes(false);
  bool repeats = false;
  for (int i = 0; i < kFaultCount; ++i)
    if (kFaultSignals[i].sig == sig) {
      ::sigaction(sig, &g_former[i], nullptr);
      repeats = kFaultSignals[i].repeats;
    }
  // Taken when the handler returns: a fault of the program's own (from the
  // kernel) repeats there, with its own address for a sanitizer's report;
  // a signal sent (kill, raise, abort), a trap or a refused system call is
  // raised again.
  if (!repeats || info == nullptr || info->si_code <= 0) ::raise(sig);
}

// Ends the program at once when its end in order has not come in time.
void* watchdog(void*) {
  while (sem_wait(&g_wake) != 0) {
  }
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += kEndGraceSeconds;
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  const int sig = g_requested;
  // The port log is kept from here on: nothing follows the fault bytes.
  write_end_bytes(true);
  char name[16];
  rt::signal_name(sig, name);
  say(program_name().c_str());
  say(": the program did not end after the signal; ended at once\n");
  if (g_note_log[0] != '\0') {
    const int fd = ::open(g_note_log, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      char line[160];
      log_time_now(line);
      char* p = line + std::strlen(line);
      p = put_text(p, " the program ended by signal ");
      p = put_text(p, name);
      p = put_text(p, " at once: it did not end in order in time\n");
      ssize_t r = ::write(fd, line, static_cast<std::size_t>(p - line));
      (void)r;
      ::close(fd);
    }
  }
  die_of(sig);
}

// The signals held for a start in place, and whether they are.
sigset_t g_held;
bool g_holding = false;

bool caught_here(int sig) {
  struct sigaction now {};
  return ::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
         now.sa_handler == on_ending_signal;
}

// Takes up the signals that the program which started this one in its
// place held for the start: one sent meanwhile is taken now.
void take_up_held_signals() {
  const char* held = std::getenv(rt::kHeldSignalsVariable);
  if (held == nullptr) return;
  sigset_t set;
  sigemptyset(&set);
  for (const char* p = held; *p != '\0';) {
    char* end = nullptr;
    const long sig = std::strtol(p, &end, 10);
    if (end == p) break;
    if (sig > 0 && sig <= SIGRTMAX && caught_here(static_cast<int>(sig)))
      sigaddset(&set, static_cast<int>(sig));
    p = *end == ',' ? end + 1 : end;
  }
  ::unsetenv(rt::kHeldSignalsVariable);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void catch_ending_signal(int sig) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return;
  if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;  // handled or ignored
  struct sigaction sa {};
  sa.sa_handler = on_ending_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void end_on_termination_signals() {
  if (g_installed) return;
  g_installed = true;
  const time_t now = ::time(nullptr);
  tm local{};
  if (::localtime_r(&now, &local)) g_utc_offset = local.tm_gmtoff;
  sem_init(&g_wake, 0, 0);
  // The watchdog takes no signals: they all go to the program's threads.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, watchdog, nullptr) == 0) pthread_detach(thread);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // Registered before the program's own exit handlers, so run after them.
  std::atexit(report_ending_signal);
  for (int sig : kEndingSignals) catch_ending_signal(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catch_ending_signal(sig);
  take_up_held_signals();
  for (int i = 0; i < kFaultCount; ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kFaultSignals[i].sig, &sa, &g_former[i]);
  }
}

bool termination_requested() { return g_requested != 0; }

void set_fault_port_bytes(std::initializer_list<PortByte> bytes) {
  g_byte_count = 0;
  int n = 0;
  for (const PortByte& b : bytes) {
    if (n == kMaxFaultBytes) break;
    g_bytes[n++] = {b.port & 0xFFFF, b.value & 0xFF};
  }
  g_byte_count = n;
}

namespace rt {

void write_fault_port_bytes() { write_end_bytes(false); }

int ending_signal() { return g_requested; }

void signal_name(int sig, char* out) {
  static const struct {
    int sig;
    const char* name;
  } names[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"},
               {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"},     {SIGABRT, "SIGABRT"},
               {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},       {SIGKILL, "SIGKILL"},
               {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},     {SIGUSR2, "SIGUSR2"},
               {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"},
               {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},     {SIGVTALRM, "SIGVTALRM"},
               {SIGPROF, "SIGPROF"}, {SIGIO, "SIGIO"},         {SIGPWR, "SIGPWR"},
               {SIGSYS, "SIGSYS"},
#ifdef SIGSTKFLT
               {SIGSTKFLT, "SIGSTKFLT"},
#endif
  };
  for (const auto& n : names)
    if (n.sig == sig) {
      std::memcpy(out, n.name, std::strlen(n.name) + 1);
      return;
    }
  // SIGRTMIN, SIGRTMIN+n, SIGRTMAX; else the number.
  char* p = out;
  if (sig == SIGRTMAX) {
    put_text(p, "SIGRTMAX")[0] = '\0';
    return;
  }
  int n = sig;
  if (sig >= SIGRTMIN && sig < SIGRTMAX) {
    p = put_text(p, "SIGRTMIN");
    n = sig - SIGRTMIN;
    if (n == 0) {
      *p = '\0';
      return;
    }
    *p++ = '+';
  } else {
    p = put_text(p, "signal ");
  }
  char digits[12];
  int d = 0;
  do digits[d++] = static_cast<char>('0' + n % 10);
  while ((n /= 10) > 0 && d < 11);
  while (d > 0) *p++ = digits[--d];
  *p = '\0';
}

void hold_ending_signals_for_start() {
  if (g_holding) return;
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  sigemptyset(&g_held);
  std::string list;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (!caught_here(sig) || sigismember(&before, sig) == 1) continue;
    sigaddset(&g_held, sig);
    if (!list.empty()) list += ',';
    list += std::to_string(sig);
  }
  pthread_sigmask(SIG_BLOCK, &g_held, nullptr);
  ::setenv(kHeldSignalsVariable, list.c_str(), 1);
  g_holding = true;
}

void release_ending_signals_after_failed_start() {
  if (!g_holding) return;
  g_holding = false;
  ::unsetenv(kHeldSignalsVariable);
  pthread_sigmask(SIG_UNBLOCK, &g_held, nullptr);
}

void set_end_note_log(const std::string& path) {
  const std::size_t n = path.size() < sizeof g_note_log - 1 ? path.size() : 0;
  std::memcpy(g_note_log, path.data(), n);
  g_note_log[n] = '\0';
}

}  // namespace rt

void text_screen_mode() {
  screen_mode();
  set_color(7);
}

}  // namespace plat
