// The text screen mode, and termination signals that end a program in
// order.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "plat/platform.h"
#include "plat/program_end.h"
#include "plat/testing.h"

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
  EXPECT_EXIT(
      {
        plat::testing::init_headless("test");
        plat::end_on_termination_signals();
        std::atexit(exit_hook);
        ::raise(SIGTERM);
        if (!plat::termination_requested()) std::_Exit(1);
        (void)plat::inkey();  // the poll ends the program
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
