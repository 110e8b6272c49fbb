// The text screen mode, signals that end a program in order, a fault that
// leaves the fault bytes in the port log, and the watchdog of an end that
// does not come.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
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

TEST(TerminationSignal, EndsTheProgramAtItsNextPollThroughItsExitHandlers) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2}) {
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
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        plat::testing::init_headless("test");
        plat::end_on_termination_signals();
        ::raise(SIGHUP);
        std::_Exit(plat::termination_requested() ? 1 : 5);
      },
      ::testing::ExitedWithCode(5), "");
}

// A program that never polls again after the signal is ended by the
// watchdog two seconds on, with the fault bytes written.
TEST(TerminationSignal, AnEndThatDoesNotComeIsMadeAtOnce) {
  const std::string dir = plat::support::make_temp_dir();
  EXPECT_EXIT(
      {
        plat::testing::init_headless("test");
        plat::rt::logs_open(dir, true);
        plat::set_fault_port_bytes({{0x306, 0xFF}});
        plat::end_on_termination_signals();
        plat::detail::log_line("ports.log", "12:00:00.000 out 306 B0");
        ::raise(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "did not end after the signal");
  const std::vector<std::string> lines =
      plat::support::lines(plat::support::read_log(dir, "ports.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "12:00:00.000 out 306 B0");
  EXPECT_EQ(lines[1], "12:00:00.000 out 306 FF");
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

TEST(FaultSignal, WritesTheFaultBytesAndThePortLogBeforeTheProcessDies) {
  struct Case {
    const char* what;
    void (*fault)();
    int sig;  // the signal the process dies of without a sanitizer
  } const cases[] = {{"SIGABRT sent", fault_by_raise, SIGABRT},
                     {"a write to a page that may not be written", fault_by_write, SIGSEGV}};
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
