// The controller screen procedures: frames, key reader, soft-key bar and the
// two message lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "millcnc/cnc_screen.h"
#include "machine_fixture.h"

using namespace millcnc;
using millcnc::test_support::cells;

namespace {

// The tests call the screen procedures directly, queue keys through plat::testing, and read the
// result back from the frame buffer, the text cells and ctl.
class Screens : public millcnc::test_support::MachineTest {
 protected:
  // Returns a copy, since a pointer kept from before a call would only compare the live buffer
  // with itself.
  static std::vector<std::uint8_t> pixels() {
    return {plat::framebuffer(), plat::framebuffer() + plat::kScreenW * plat::kScreenH};
  }
};

TEST_F(Screens, FrameStyles) {
  cnc::draw_3d_frame(100, 100, 50, 30, cnc::kRaised);
  // The far corner is x + w, y + h: 100 + 50 and 100 + 30.
  EXPECT_EQ(plat::point(150, 130), 2);  // outline
  EXPECT_EQ(plat::point(120, 100), 3);  // top edge
  EXPECT_EQ(plat::point(100, 110), 3);  // left edge
  EXPECT_EQ(plat::point(150, 100), 2);  // the top edge stops short of the corner
  // Drawn over the raised frame: the same outline, with colours 2 and 3 exchanged.
  cnc::draw_3d_frame(100, 100, 50, 30, cnc::kSunken);
  EXPECT_EQ(plat::point(150, 130), 3);
  EXPECT_EQ(plat::point(120, 100), 2);

  plat::print_at(8, 14, "ABC");
  cnc::draw_3d_frame(96, 96, 60, 40, cnc::kErase);
  EXPECT_EQ(plat::point(150, 130), 0);
  EXPECT_EQ(cells(8, 14, 3), "   ");  // text inside the frame is erased too

  // The area has just been erased, so an outline drawn for style 3 would show up as a difference.
  const auto before = pixels();
  cnc::draw_3d_frame(100, 100, 50, 30, 3);
  EXPECT_EQ(pixels(), before);
}

TEST_F(Screens, ReadKeyGivesOneCharacter) {
  // With no key waiting the reader returns an empty string at once.
  EXPECT_EQ(cnc::read_key(), "");
  plat::testing::push_key('a');
  EXPECT_EQ(cnc::read_key(), "a");
  // An extended key comes back as its bare scan code, without a prefix: 59 is 0x3b, the same byte
  // as a typed semicolon.
  plat::testing::push_ext_key(59);
  EXPECT_EQ(cnc::read_key(), "\x3b");
  plat::testing::push_ext_key(134);
  EXPECT_EQ(cnc::read_key(), "\x86");
  plat::testing::push_key(27);
  EXPECT_EQ(cnc::read_key(), "\x1b");
}

TEST_F(Screens, SoftKeyBarSelectsAndPresses) {
  EXPECT_EQ(poll_softkeys(), 0);  // first call draws the bar
  EXPECT_EQ(ctl.key, " ");
  EXPECT_EQ(cells(1, 2, 8), "F1_Коман"_cp);
  EXPECT_EQ(cells(1, 72, 8), "F8_Выход"_cp);
  // Both points lie 10 pixels into their item, the items being 80 pixels apart. Item 0 is selected
  // here and item 2 is not.
  const int at0 = plat::point(10, 10), at2 = plat::point(170, 10);

  plat::testing::push_ext_key(61);  // F3 selects, nothing is pressed
  EXPECT_EQ(poll_softkeys(), 2);
  EXPECT_EQ(ctl.key, "\x3d");
  // The pointer is XORed with 14, so drawing it and removing it change a pixel alike; hence the
  // comparison with the saved values.
  EXPECT_EQ(plat::point(10, 10), at0 ^ 14);  // pointer gone from item 0
  EXPECT_EQ(plat::point(170, 10), at2 ^ 14);
  EXPECT_EQ(plat::point(80 * 2 + 74, 18), 2);  // still raised

  // The index is the scan code less 59, so 66 gives item 7.
  plat::testing::push_ext_key(66);  // F8
  EXPECT_EQ(poll_softkeys(), 7);
  plat::testing::push_key('\t');  // Tab after the last item wraps
  EXPECT_EQ(poll_softkeys(), 0);
  plat::testing::push_key('\t');
  EXPECT_EQ(poll_softkeys(), 1);

  plat::testing::push_key('\r');
  EXPECT_EQ(poll_softkeys(), 1);
  EXPECT_EQ(ctl.key, "\r");
  EXPECT_EQ(ctl.flags.softkey_state, 1);
  EXPECT_EQ(plat::point(80 + 74, 18), 3);  // shown pressed
  // No key is queued: a press takes two polls, one to show it (state 1) and one to release it
  // (state 2).
  EXPECT_EQ(poll_softkeys(), 1);
  EXPECT_EQ(ctl.flags.softkey_state, 2);
  EXPECT_EQ(plat::point(80 + 74, 18), 2);  // raised again
}

TEST_F(Screens, MessageLines) {
  plat::print_at(6, 15, std::string(50, 'Z'));
  show_message("AB");
  // The message is padded to 48 cells, 2 letters and 46 blanks, so the last two Z stay.
  EXPECT_EQ(cells(6, 15, 50), "AB" + std::string(46, ' ') + "ZZ");
  const std::string long_text(60, 'Q');
  show_info(long_text);
  EXPECT_EQ(cells(5, 15, 60), long_text);  // printed whole
  show_info("");
  EXPECT_EQ(cells(5, 15, 50), std::string(50, ' '));
  EXPECT_EQ(plat::color(), 15);
}

TEST_F(Screens, StatusHeaderAndKeyPanel) {
  ctl.tools.tool = 0;
  ctl.tools.length[0] = 1.5f;
  ctl.tools.xo = -2;
  draw_status_frame();
  draw_key_help();
  EXPECT_EQ(cells(3, 4, 13), "S [об.\\ мин.]"_cp);
  EXPECT_EQ(cells(3, 24, 14), "Шаг сетки:50  "_cp);
  EXPECT_EQ(cells(3, 46, 12), "F [мм \\ мин]"_cp);
  // A value takes 8 cells, right-aligned with three decimals, after its three-character label.
  EXPECT_EQ(cells(3, 68, 11), "Т0=   1.500"_cp);
  EXPECT_EQ(cells(4, 6, 4), "   0");  // S
  EXPECT_EQ(cells(4, 20, 2), "M3");
  EXPECT_EQ(cells(4, 25, 3), "G90");
  EXPECT_EQ(cells(4, 30, 2), "G1");
  EXPECT_EQ(cells(4, 35, 2), "T0");
  EXPECT_EQ(cells(4, 41, 5), "V100 ");
  EXPECT_EQ(cells(4, 48, 4), " 100");  // feed
  EXPECT_EQ(cells(6, 68, 11), "Xo=  -2.000");
  EXPECT_EQ(cells(7, 2, 9), "X   0.000");
  EXPECT_EQ(cells(7, 25, 9), "Y   0.000");
  EXPECT_EQ(cells(7, 50, 9), "Z   0.000");
  EXPECT_EQ(cells(19, 68, 11), "НОМЕ Чистка"_cp);
}

TEST_F(Screens, StartupPortsAreSettings) {
  // PORT1 replaces the default 303 with hexadecimal 310; PORT3 is no number, so 302 stays.
  setenv("CNC_MILLCNC_PORT1", "&H310", 1);
  setenv("CNC_MILLCNC_PORT3", "banana", 1);
  write_startup_ports();
  // Unset before the first ASSERT, which could return early and leave the settings to later tests.
  unsetenv("CNC_MILLCNC_PORT1");
  unsetenv("CNC_MILLCNC_PORT3");
  const auto& log = plat::testing::port_log();
  ASSERT_GE(log.size(), 5u);
  // Only the last five entries count, as the log may already hold earlier writes.
  const std::vector<std::string> last(log.end() - 5, log.end());
  EXPECT_EQ(last, (std::vector<std::string>{"out 310 92", "out 307 92", "out 302 FF",
                                            "out 306 FF", "out 308 FF"}));
}

}  // namespace
