// The editor frame procedures in-process: the pull-down menu box (geometry,
// leaving, choosing, restoring the screen), the padding of the prompt and
// status rows, and the coordinate read-out texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

namespace pt = plat::testing;
using cad::ed;
using std::int16_t;

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::init_headless("millcad");
    pt::set_idle_limit(200);
    plat::screen_mode();
    cad::ed = cad::EditorState{};
    cad::mouse = cad::MouseState{};
    plat::set_color(ed.colors.text);
  }

  // A screen with something under every box the tests open, so that a
  // restore that is not exact shows.
  static void fill_pattern() {
    for (int y = 0; y < 200; y += 3) plat::line(0, y, 639, y + 40, 1 + y % 14);
    plat::set_color(9);
    for (int row = 1; row <= 6; ++row)
      plat::print_at(row, 1, std::string(80, static_cast<char>('a' + row)));
    plat::set_color(ed.colors.text);
  }

  struct Shot {
    std::vector<std::uint8_t> pixels;
    std::vector<std::string> rows;
    bool operator==(const Shot&) const = default;
  };
  static Shot shot() {
    Shot s;
    s.pixels.assign(plat::framebuffer(),
                    plat::framebuffer() + plat::kScreenW * plat::kScreenH);
    for (int r = 1; r <= plat::kRows; ++r) s.rows.push_back(plat::screen_row(r));
    return s;
  }

  // The point-menu box of the editor: x 60, y 15, 110 x 51, three items
  // under the title "точка" (title width 5 x 9 = 45 pixels).
  static void set_menu() {
    ed.popup.item[0] = "A1";
    ed.popup.item[1] = "B2";
    ed.popup.item[2] = "C3";
    ed.popup.item[3] = std::string("точка"_cp);
  }
  static int16_t run_menu(int16_t count = 3) {
    int16_t x = 60, y = 15, w = 110, h = 51;
    cad::popup_menu(x, y, w, h, count);
    return count;
  }

  // True when some pixel of text cell (row, col) has colour c.
  static bool cell_has_colour(int row, int col, int c) {
    const std::uint8_t* fb = plat::framebuffer();
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x)
        if (fb[y * plat::kScreenW + x] == c) return true;
    return false;
  }
};

TEST_F(Frame, OpenMenuBoxHasItsEdgesItemsAndHighlight) {
  set_menu();
  pt::mouse_move(100, 25);  // over item 0 (row 2), no button
  EXPECT_THROW(run_menu(), pt::InputExhausted);

  EXPECT_EQ(plat::point(60, 15), 7);    // top-left: the light edges
  EXPECT_EQ(plat::point(170, 15), 7);   // top edge
  EXPECT_EQ(plat::point(60, 66), 7);    // left edge
  EXPECT_EQ(plat::point(170, 66), 2);   // bottom-right: the dark outline
  EXPECT_EQ(plat::point(170, 40), 2);   // right edge
  EXPECT_EQ(plat::point(120, 66), 2);   // bottom edge
  EXPECT_EQ(plat::point(160, 60), ed.colors.background);  // inside

  // Items from row y \ 15 + 1 = 2, column x \ 8 + 2 = 9.
  EXPECT_EQ(pt::row_text(2).substr(8, 2), "A1");
  EXPECT_EQ(pt::row_text(3).substr(8, 2), "B2");
  EXPECT_EQ(pt::row_text(4).substr(8, 2), "C3");
  EXPECT_TRUE(cell_has_colour(2, 9, 4));   // the item under the pointer
  EXPECT_FALSE(cell_has_colour(3, 9, 4));
  EXPECT_TRUE(cell_has_colour(3, 9, 2));   // the others in the text colour
}

TEST_F(Frame, PointerOnTheMenusOwnTitleKeepsItOpen) {
  set_menu();
  pt::mouse_move(100, 10);  // in the menu bar, within the title's 45 pixels
  EXPECT_THROW(run_menu(), pt::InputExhausted);
}

struct LeaveCase {
  const char* what;
  int x, y;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }

class MenuLeave : public Frame,
                  public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MenuLeave, ReturnsCountPlusOneAndRestoresTheScreen) {
  fill_pattern();
  set_menu();
  const Shot before = shot();
  const int hidden = pt::mouse_hide_count();
  pt::mouse_move(GetParam().x, GetParam().y);
  EXPECT_EQ(run_menu(), 4);
  EXPECT_TRUE(shot() == before);
  EXPECT_EQ(pt::mouse_hide_count(), hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MenuLeave,
    ::testing::Values(LeaveCase{"below", 100, 67}, LeaveCase{"left", 59, 40},
                      LeaveCase{"right", 171, 40},
                      LeaveCase{"bar beside the title", 106, 10},
                      LeaveCase{"bar right of the box", 200, 5}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST_F(Frame, LeftButtonOnAnItemChoosesItAndRestoresTheScreen) {
  fill_pattern();
  set_menu();
  const Shot before = shot();
  pt::mouse_move(100, 56);  // row 4: item 2
  pt::mouse_buttons(1);
  EXPECT_EQ(run_menu(), 2);
  EXPECT_TRUE(shot() == before);
}

TEST_F(Frame, LeftButtonInTheGapAboveTheFirstItemReturnsTheEntryCount) {
  set_menu();
  pt::mouse_move(100, 18);  // row 2, but within its first 4 pixel lines
  pt::mouse_buttons(1);
  EXPECT_EQ(run_menu(), 3);
}

TEST_F(Frame, LeftButtonOnTheLineBelowTheItemsReturnsTheEntryCount) {
  set_menu();
  pt::mouse_move(100, 66);  // row 5, not an item of three; still in the box
  pt::mouse_buttons(1);
  EXPECT_EQ(run_menu(), 3);
}

// ------------------------------------------------------- message rows ----

struct RowCase {
  bool prompt;           // show_prompt, else show_status
  std::size_t length;    // text length
  int first, last;       // columns the text covers
  int blanks_to;         // last blank column (0: none)
};

// "prompt_3": the row's procedure and the text length.
std::string row_case_name(const RowCase& c) {
  return (c.prompt ? "prompt_" : "status_") + std::to_string(c.length);
}
void PrintTo(const RowCase& c, std::ostream* os) { *os << row_case_name(c); }

class MessageRow : public Frame, public ::testing::WithParamInterface<RowCase> {};

TEST_P(MessageRow, PadsToItsColumnAndLeavesTheRest) {
  const RowCase c = GetParam();
  const int row = c.prompt ? 29 : 30;
  plat::print_at(row, 1, std::string(80, '#'));
  const std::string text(c.length, 'm');
  if (c.prompt)
    cad::show_prompt(text);
  else
    cad::show_status(text);
  const std::string shown = pt::row_text(row);
  for (int col = 1; col <= 80; ++col) {
    char want = '#';
    if (col >= c.first && col <= c.last) want = 'm';
    else if (c.blanks_to != 0 && col > c.last && col <= c.blanks_to) want = ' ';
    EXPECT_EQ(shown[static_cast<std::size_t>(col - 1)], want) << "column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MessageRow,
    ::testing::Values(RowCase{true, 3, 1, 3, 67}, RowCase{true, 67, 1, 67, 0},
                      RowCase{true, 70, 1, 70, 0}, RowCase{true, 0, 1, 0, 67},
                      RowCase{false, 3, 2, 4, 41}, RowCase{false, 40, 2, 41, 0},
                      RowCase{false, 45, 2, 46, 0}),
    [](const auto& info) { return row_case_name(info.param); });

// ------------------------------------------------------------ read-out ---

struct ReadOut {
  int mx, my;        // mouse pixel
  int16_t origin_x;  // view origin (origin y 240, width 1000, height 750)
  const char* x_text;
  const char* y_text;
};

// "at_384_192_origin_320": the mouse pixel and the view origin's x.
std::string read_out_name(const ReadOut& c) {
  return "at_" + std::to_string(c.mx) + "_" + std::to_string(c.my) + "_origin_" +
         std::to_string(c.origin_x);
}
void PrintTo(const ReadOut& c, std::ostream* os) { *os << read_out_name(c); }

class Coordinates : public Frame, public ::testing::WithParamInterface<ReadOut> {};

TEST_P(Coordinates, MouseReadOutOnRows30And29) {
  const ReadOut c = GetParam();
  ed.view.origin_x = c.origin_x;
  pt::mouse_move(c.mx, c.my);
  cad::show_coordinates(0);
  EXPECT_EQ(pt::row_text(30).substr(54, 10), c.x_text);
  EXPECT_EQ(pt::row_text(30).substr(67, 10), c.y_text);
  EXPECT_EQ(pt::row_text(29).substr(67, 10), "Z    0.000");
  EXPECT_EQ(plat::color(), ed.colors.text);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Coordinates,
    ::testing::Values(ReadOut{384, 192, 320, "X  100.000", "Y   75.000"},
                      ReadOut{0, 0, 320, "X -500.000", "Y  375.000"},
                      // 1.5625 and -1.5625: thousandths round half to even
                      ReadOut{321, 241, 320, "X    1.562", "Y   -1.562"},
                      ReadOut{0, 479, 1020, "X-1593.750", "Y -373.438"},
                      ReadOut{320, 240, 320, "X    0.000", "Y    0.000"}),
    [](const auto& info) { return read_out_name(info.param); });

TEST_F(Frame, MouseWorldPositionIsKeptUnrounded) {
  pt::mouse_move(321, 241);
  cad::show_coordinates(0);
  EXPECT_EQ(cad::mouse.world_x, 1.5625f);
  EXPECT_EQ(cad::mouse.world_y, -1.5625f);
}

TEST_F(Frame, ReadOutColoursAndLetters) {
  ed.axes.letter = {"X", "Z", "Y", "I", "K", "J"};
  ed.el.z = 12.5f;
  pt::mouse_move(384, 192);
  cad::show_coordinates(0);
  EXPECT_EQ(pt::row_text(30).substr(67, 10), "Z   75.000");
  EXPECT_EQ(pt::row_text(29).substr(67, 10), "Y   12.500");
  EXPECT_TRUE(cell_has_colour(30, 55, 4));
  EXPECT_TRUE(cell_has_colour(30, 68, 1));
  EXPECT_TRUE(cell_has_colour(29, 68, 5));
}

TEST_F(Frame, ModeOneShowsTheCurrentElementAsItIs) {
  ed.el.x = 12.3456f;
  ed.el.y = -7.0f;
  pt::mouse_move(384, 192);
  cad::show_coordinates(1);
  EXPECT_EQ(pt::row_text(30).substr(54, 10), "X   12.346");
  EXPECT_EQ(pt::row_text(30).substr(67, 10), "Y   -7.000");
}

TEST_F(Frame, OtherModesOnlyResetTheTextColour) {
  plat::set_color(9);
  const std::string row30 = pt::row_text(30), row29 = pt::row_text(29);
  cad::show_coordinates(2);
  EXPECT_EQ(plat::color(), ed.colors.text);
  EXPECT_EQ(pt::row_text(30), row30);
  EXPECT_EQ(pt::row_text(29), row29);
}

// Esc answers wait_click with 3 (as both buttons); at a pick prompt
// (wait_pick) it gives the choice up, answering as the right button.
TEST_F(Frame, EscAnswersWaitClickWithThreeAndWaitPickAsTheRightButton) {
  for (const auto& [wait, answer] : {std::pair{&cad::wait_click, 3}, {&cad::wait_pick, 2}}) {
    pt::mouse_move(384, 192);
    pt::push_key('\x1b');
    int16_t result = 0;
    wait(result);
    EXPECT_EQ(result, answer);
    EXPECT_EQ(pt::row_text(30).substr(54, 10), "X  100.000");  // read-out kept up
  }
}

}  // namespace
