// The text screen mode, signals that end a program in order, a fault that
// leaves the fault bytes in the port log, and the watchdog of an end that
// does not come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/program_end.h"
#include "plat/session_run.h"
#include "plat/testing.h"
#include "runtime.h"

namespace {

TEST(TextMode, ClearsTheScreenWithTheStandardPaletteAndGreyText) {
  plat::testing::init_headless("test");
  plat::screen_mode();
  plat::set_palette(1, 63, 63, 63);
  plat::print_at(3, 4, "x");
  plat::fill_box(0, 0, 100, 100, 5);
  plat::text_screen_mode();
  EXPECT_EQ(plat::screen_char(3, 4), ' ');
  EXPECT_EQ(plat::point(50, 50), 0);
  EXPECT_EQ(plat::color(), 7);
  int r, g, b;
  plat::get_palette(1, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 42);
  // Back to graphics.
  plat::screen_mode();
  EXPECT_EQ(plat::color(), 15);
}

int g_exit_hook_ran = 0;
void exit_hook() {
  g_exit_hook_ran = 1;
  std::_Exit(7);  // seen by the death test as the program's own exit handler
}

// Every signal whose default action ends the process and that says nothing
// is wrong with the program itself.
std::vector<int> ending_signals() {
  std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                          SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,   SIGVTALRM,
                          SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

TEST(TerminationSignal, EndsTheProgramAtItsNextPollThroughItsExitHandlers) {
  for (int sig : ending_signals()) {
    EXPECT_EXIT(
        {
          ::signal(sig, SIG_DFL);
          plat::testing::init_headless("test");
          plat::end_on_termination_signals();
          std::atexit(exit_hook);
          ::raise(sig);
          if (!plat::termination_requested()) std::_Exit(1);
          (void)plat::inkey();  // the poll ends the program
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(7), "")
        << "signal " << sig;
  }
}

// A signal the program was started with ignored (nohup) stays ignored.
TEST(TerminationSignal, AnIgnoredSignalStaysIgnored) {
  for (int sig : {SIGHUP, SIGXFSZ, SIGRTMIN + 1}) {
    EXPECT_EXIT(
        {
          ::signal(sig, SIG_IGN);
          plat::testing::init_headless("test");
          plat::end_on_termination_signals();
          ::raise(sig);
          std::_Exit(plat::termination_requested() ? 1 : 5);
        },
        ::testing::ExitedWithCode(5), "")
        << "signal " << sig;
  }
}

// Killed by `sig`, and no core file asked for: the state after an end in
// order tells nothing of a fault.
auto died_of(int sig) {
  return [sig](int status) { return WIFSIGNALED(status) && WTERMSIG(status) == sig && !WCOREDUMP(status); };
}

// After its end in order (the exit handlers ran, the port log is written
// out) the program dies of the signal, so that its parent, a shell say,
// sees what ended it (143 for SIGTERM); also for the signals whose default
// action would dump core.
TEST(TerminationSignal, AfterItsEndInOrderTheProgramDiesOfTheSignal) {
  for (int sig : {SIGTERM, SIGQUIT, SIGXFSZ, SIGRTMIN + 2}) {
    SCOPED_TRACE(sig);
    const std::string dir = plat::support::make_temp_dir();
    EXPECT_EXIT(
        {
          ::signal(sig, SIG_DFL);
          // A core file would be allowed; the end leaves none.
          rlimit core;
          ::getrlimit(RLIMIT_CORE, &core);
          core.rlim_cur = core.rlim_max;
          ::setrlimit(RLIMIT_CORE, &core);
          ::chdir(dir.c_str());
          plat::testing::init_headless("test");
          plat::rt::logs_open(dir, true);
          plat::end_on_termination_signals();
          std::atexit(plat::rt::at_exit);
          plat::detail::log_line("ports.log", "12:00:00.000 out 306 B0");
          ::raise(sig);
          (void)plat::inkey();  // the poll ends the program
          std::_Exit(2);
        },
        died_of(sig), "");
    EXPECT_EQ(plat::support::read_log(dir, "ports.log"), "12:00:00.000 out 306 B0\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/core"));
  }
}

// A program that never polls again after the signal is ended by the
// watchdog two seconds on, with the fault bytes written; it dies of the
// signal (it used to exit with 128 + the signal, which a parent cannot tell
// from an exit status of the program's own), and the session log says so.
TEST(TerminationSignal, AnEndThatDoesNotComeIsMadeAtOnce) {
  const std::string dir = plat::support::make_temp_dir();
  EXPECT_EXIT(
      {
        plat::testing::init_headless("test");
        plat::rt::logs_open(dir, true);
        plat::rt::set_end_note_log(dir + "/session.log");
        plat::set_fault_port_bytes({{0x306, 0xFF}});
        plat::end_on_termination_signals();
        plat::detail::log_line("ports.log", "12:00:00.000 out 306 B0");
        ::raise(SIGTERM);
        for (;;) ::pause();
      },
      died_of(SIGTERM), "did not end after the signal");
  const std::vector<std::string> lines =
      plat::support::lines(plat::support::read_log(dir, "ports.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "12:00:00.000 out 306 B0");
  EXPECT_EQ(lines[1], "12:00:00.000 out 306 FF");
  EXPECT_NE(plat::support::read_log(dir, "session.log")
                .find("the program ended by signal SIGTERM at once"),
            std::string::npos);
}

// The watchdog's end while the main thread cannot write its port log (a
// pipe nobody reads for a while): the log read at the other end holds every
// line once and whole, in order, and the fault bytes last.
TEST(TerminationSignal, TheWatchdogsEndWithTheLogsWriterBlockedWritesEveryLineOnce) {
  const std::string dir = plat::support::make_temp_dir();
  ASSERT_EQ(::mkfifo((dir + "/ports.log").c_str(), 0600), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    plat::testing::init_headless("test");
    plat::rt::logs_open(dir, false);
    plat::set_fault_port_bytes({{0x306, 0xFF}, {0x308, 0xFF}});
    plat::end_on_termination_signals();
    ::raise(SIGTERM);
    // Far more than the pipe holds, and no poll that would end in order.
    char line[64];
    for (long n = 0;; ++n) {
      std::snprintf(line, sizeof line, "12:00:00.000 out 302 %08ld", n);
      plat::detail::log_line("ports.log", line);
    }
  }
  const int fd = ::open((dir + "/ports.log").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The watchdog comes after two seconds; the log is read after three.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = plat::support::lines(text);
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "12:00:00.000 out 302 %08zu", i);
    ASSERT_EQ(lines[i], expected) << "line " << i;
  }
  EXPECT_EQ(lines[lines.size() - 2], "12:00:00.000 out 306 FF");
  EXPECT_EQ(lines.back(), "12:00:00.000 out 308 FF");
}

// A fault that is sent (SIGABRT raised) and one of the program's own (a
// write to a page that may not be written): the port log written so far and
// then the fault bytes, before the process dies of the signal as it would
// without the handler.  (A sanitizer's handler of SIGSEGV takes over after
// ours and reports the fault; SIGABRT is left to the program.)
void fault_by_raise() { ::raise(SIGABRT); }
void fault_by_write() {
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) *static_cast<volatile int*>(page) = 1;
}

void fault_by_system_call() { ::raise(SIGSYS); }
#if defined(__x86_64__) || defined(__i386__)
void fault_by_trap() { asm volatile("int3"); }
#endif

TEST(FaultSignal, WritesTheFaultBytesAndThePortLogBeforeTheProcessDies) {
  struct Case {
    const char* what;
    void (*fault)();
    int sig;  // the signal the process dies of without a sanitizer
  } const cases[] = {{"SIGABRT sent", fault_by_raise, SIGABRT},
                     {"a write to a page that may not be written", fault_by_write, SIGSEGV},
                     {"SIGSYS sent", fault_by_system_call, SIGSYS},
#if defined(__x86_64__) || defined(__i386__)
                     // Returns past the trap: the handler raises it again.
                     {"a breakpoint trap", fault_by_trap, SIGTRAP},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = plat::support::make_temp_dir();
    const auto died = [sig = c.sig](int status) {
#if defined(__SANITIZE_ADDRESS__)
      if (sig == SIGSEGV) return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
      return WIFSIGNALED(status) && WTERMSIG(status) == sig;
    };
    EXPECT_EXIT(
        {
          plat::testing::init_headless("test");
          plat::rt::logs_open(dir, true);
          plat::set_fault_port_bytes({{0x306, 0xFF}, {0x308, 0xFF}});
          plat::end_on_termination_signals();
          plat::detail::log_line("ports.log", "12:00:00.000 out 306 B0");
          c.fault();
          std::_Exit(2);
        },
        died, "");
    const std::vector<std::string> lines =
        plat::support::lines(plat::support::read_log(dir, "ports.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "12:00:00.000 out 306 B0");
    // In-process the clock is the virtual one, which starts at noon.
    EXPECT_EQ(lines[1], "12:00:00.000 out 306 FF");
    EXPECT_EQ(lines[2], "12:00:00.000 out 308 FF");
  }
}

}  // namespace
