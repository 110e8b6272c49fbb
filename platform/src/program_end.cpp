// Signals that end a program, in order or (at a fault) with the outputs it
// holds left safe, and the watchdog that ends a program that does not reach
// its end after a signal.
#include "plat/program_end.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace plat {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT,  SIGQUIT, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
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

void say(const char* text) {
  ssize_t r = ::write(2, text, std::strlen(text));
  (void)r;
}

// "hh:mm:ss.mmm" of now, as the port log writes it.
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

extern "C" void on_ending_signal(int sig) {
  if (g_requested) return;
  g_requested = sig;
  sem_post(&g_wake);
}

extern "C" void on_fault(int sig, siginfo_t* info, void*) {
  rt::write_fault_port_bytes();
  for (int i = 0; i < kFaultCount; ++i)
    if (kFaultSignals[i] == sig) ::sigaction(sig, &g_former[i], nullptr);
  // Taken when the handler returns: a fault of the program's own (from the
  // kernel) repeats there, with its own address for a sanitizer's report;
  // a signal sent (kill, raise, abort) is raised again.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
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
  rt::write_fault_port_bytes();
  say(program_name().c_str());
  say(": the program did not end after the signal; ended at once\n");
  ::_exit(128 + g_requested);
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
  for (int sig : kEndingSignals) catch_ending_signal(sig);
  for (int i = 0; i < kFaultCount; ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kFaultSignals[i], &sa, &g_former[i]);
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

void write_fault_port_bytes() {
  // The run of identical reads the log holds back (the status port polled
  // while cutting) goes first: it came before.
  char pending[96];
  if (const std::size_t size = ports_log_pending(pending, sizeof pending); size > 0)
    port_log_append_now(pending, size);
  const int n = g_byte_count;
  for (int i = 0; i < n; ++i) {
    char line[48];
    log_time_now(line);
    char* p = line + std::strlen(line);
    std::memcpy(p, " out ", 5);
    p = put_hex(p + 5, static_cast<unsigned>(g_bytes[i].port), 1);
    *p++ = ' ';
    p = put_hex(p, static_cast<unsigned>(g_bytes[i].value), 2);
    *p++ = '\n';
    port_log_append_now(line, static_cast<std::size_t>(p - line));
  }
  port_log_write_out();
}

}  // namespace rt

void text_screen_mode() {
  screen_mode();
  set_color(7);
}

}  // namespace plat
