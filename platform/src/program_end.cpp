#include "plat/program_end.h"

#include <signal.h>

#include "internal.h"
#include "plat/platform.h"

namespace plat {

namespace {

volatile sig_atomic_t g_requested = 0;

extern "C" void on_termination(int) { g_requested = 1; }

void catch_signal(int sig) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler != SIG_DFL) return;  // someone else handles it
  struct sigaction sa {};
  sa.sa_handler = on_termination;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void end_on_termination_signals() {
  catch_signal(SIGINT);
  catch_signal(SIGTERM);
}

bool termination_requested() { return g_requested != 0; }

void text_screen_mode() {
  screen_mode();
  set_color(7);
}

}  // namespace plat
