// The display core: text rules, the read-back grid, palette, rasterisation,
// strokes, capture and exclusive-or put.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../src/internal.h"
#include "plat/platform.h"

namespace plat::detail {
// A const array at namespace scope is local to its file by default, so extern is needed to reach
// the library's table. Each code has 16 bytes, one per pixel row.
extern const unsigned char kFont8x16[256][16];
}

namespace {

using plat::kCols;
using plat::kRows;
using plat::kScreenH;
using plat::kScreenW;

// Reads the framebuffer in screen coordinates, whatever the viewport is. There is no bounds check,
// so callers must stay inside the screen.
int px(int x, int y) { return plat::framebuffer()[y * kScreenW + x]; }

// Pixels of the screen rectangle (x1, y1)-(x2, y2) (screen coordinates).
std::vector<std::uint8_t> pixels(int x1, int y1, int x2, int y2) {
  // Both corners are included and pixels are stored row by row, so two results of the same
  // rectangle can be compared directly.
  std::vector<std::uint8_t> v;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) v.push_back(static_cast<std::uint8_t>(px(x, y)));
  return v;
}

std::vector<std::uint8_t> whole_screen() { return pixels(0, 0, kScreenW - 1, kScreenH - 1); }

int count_colour(int c) {
  int n = 0;
  for (int i = 0; i < kScreenW * kScreenH; ++i) n += plat::framebuffer()[i] == c;
  return n;
}

// True when cell (row, col) shows `code` opaquely in `fg` on attribute 0.
bool cell_shows(int row, int col, int code, int fg) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bit 7 is the leftmost pixel of a glyph row. Rows and columns count from 1, so cell (2, 2)
      // starts at pixel (8, 16). Clear bits must read 0, which is what makes the check one of
      // opaque text.
      const bool on = plat::detail::kFont8x16[code][y] & (0x80 >> x);
      if (px((col - 1) * 8 + x, (row - 1) * 16 + y) != (on ? fg : 0)) return false;
    }
  return true;
}

class Display : public ::testing::Test {
 protected:
  // Screen, palette, viewport and cursors are shared by the whole program, so each test starts
  // from a fresh mode set and doesn't depend on the one before.
  void SetUp() override { plat::screen_mode(); }
};

// ---------------------------------------------------------------- text --

struct PrintCase {
  const char* name;
  int row, col;
  std::string text;
  // Cells listed with code 32 are those the text must not reach. An end position of row 31, column
  // 1 means that the cursor has moved past the last cell.
  std::vector<std::pair<std::pair<int, int>, int>> cells;  // (row, col) -> code
  int end_row, end_col;
};

// A case prints as its name (in test listings and failures).
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintRules : public Display, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintRules, CellsAndCursor) {
  const PrintCase& pc = GetParam();
  plat::set_color(14);
  plat::print_at(pc.row, pc.col, pc.text);
  for (const auto& [rc, code] : pc.cells) {
    EXPECT_EQ(plat::screen_char(rc.first, rc.second), code)
        << "row " << rc.first << " col " << rc.second;
    // The grid and the pixels are checked separately, since a code could be stored without being
    // drawn. Blank cells pass in colour 14 too, as long as glyph 32 has no set bits.
    EXPECT_TRUE(cell_shows(rc.first, rc.second, code, 14))
        << "row " << rc.first << " col " << rc.second;
  }
  EXPECT_EQ(plat::cursor_row(), pc.end_row);
  EXPECT_EQ(plat::cursor_col(), pc.end_col);
}

// In "last_cell_then_dropped" P and Q fill columns 79 and 80 of row 30, the cursor goes to (31,
// 1), and R and S vanish without wrapping to the top. The explicit length 8 in the control code
// case keeps the final zero byte, which a plain string literal would lose.
INSTANTIATE_TEST_SUITE_P(
    Text, PrintRules,
    ::testing::Values(
        PrintCase{"line_feed", 3, 5, "AB\nC", {{{3, 5}, 'A'}, {{3, 6}, 'B'}, {{4, 1}, 'C'}, {{3, 7}, 32}}, 4, 2},
        PrintCase{"wraps_past_col_80", 1, 79, "XYZ", {{{1, 79}, 'X'}, {{1, 80}, 'Y'}, {{2, 1}, 'Z'}}, 2, 2},
        PrintCase{"last_cell_then_dropped", 30, 79, "PQRS", {{{30, 79}, 'P'}, {{30, 80}, 'Q'}, {{1, 1}, 32}, {{29, 80}, 32}}, 31, 1},
        PrintCase{"line_feed_on_last_row", 30, 3, "A\nB", {{{30, 3}, 'A'}, {{1, 1}, 32}, {{30, 4}, 32}}, 31, 1},
        // Control codes other than line feed are glyphs: carriage return,
        // the arrows, Esc, the check mark.
        PrintCase{"control_codes_are_glyphs", 2, 1, std::string("\x0d\x12\x18\x19\x1a\x1b\xfb\x00", 8),
                  {{{2, 1}, 13}, {{2, 2}, 18}, {{2, 3}, 24}, {{2, 4}, 25}, {{2, 5}, 26}, {{2, 6}, 27}, {{2, 7}, 251}, {{2, 8}, 0}},
                  2, 9},
        // Latin and Cyrillic look-alikes stay distinct codes: "A" and the
        // Cyrillic capital A (0x80 in code page 866).
        PrintCase{"look_alikes_distinct", 5, 1, "A\x80", {{{5, 1}, 'A'}, {{5, 2}, 0x80}}, 5, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, GlyphsForArrowsAndCheckMarkAreNotEmpty) {
  for (int code : {18, 24, 25, 26, 27, 251}) {
    int bits = 0;
    // This counts glyph rows with at least one set bit, not the bits themselves, which is enough
    // to tell a drawn glyph from an empty one.
    for (int y = 0; y < 16; ++y) bits += plat::detail::kFont8x16[code][y] != 0;
    EXPECT_GT(bits, 0) << code;
  }
}

TEST_F(Display, PrintedCellIsOpaqueOverAnyBackground) {
  plat::fill_box(0, 0, 639, 479, 5);
  plat::set_color(14);
  // Row 10, column 10 covers x 72..79 and y 144..159, so x 71 and x 80 are the nearest pixels that
  // must keep colour 5.
  plat::print_at(10, 10, "A");
  EXPECT_TRUE(cell_shows(10, 10, 'A', 14));
  // Neighbours untouched.
  EXPECT_EQ(px(9 * 8 - 1, 9 * 16), 5);
  EXPECT_EQ(px(10 * 8, 9 * 16), 5);
}

TEST_F(Display, NothingPastTheLastCellAndNoScroll) {
  plat::print_at(1, 1, "TOP");
  // Writing the last cell leaves the cursor past the screen. The next print, even after its line
  // feed, must then change neither a pixel nor the generation.
  plat::print_at(30, 80, "Z");
  const auto before = whole_screen();
  const auto gen = plat::detail::screen_generation();
  plat::print("more text\nand more");
  EXPECT_EQ(whole_screen(), before);
  EXPECT_EQ(plat::detail::screen_generation(), gen);
  EXPECT_EQ(plat::screen_row(1).substr(0, 3), "TOP");
  EXPECT_EQ(plat::screen_char(30, 80), 'Z');
}

TEST_F(Display, TextIgnoresTheViewport) {
  plat::set_viewport(100, 100, 200, 200);
  plat::print_at(1, 1, "Q");
  EXPECT_EQ(plat::screen_char(1, 1), 'Q');
  EXPECT_TRUE(cell_shows(1, 1, 'Q', 15));
}

TEST_F(Display, GenerationMovesOnlyOnRealChange) {
  plat::print_at(4, 4, "same text");
  // Each call below writes what is already there, so the generation must stay put. The later pset
  // and palette change show that it does move for pixels and for colours.
  auto gen = plat::detail::screen_generation();
  plat::print_at(4, 4, "same text");
  plat::fill_box(300, 300, 310, 310, 0);  // already 0
  plat::set_palette(3, 0, 42, 42);        // already so
  plat::line(0, 479, 10, 479, 0);
  EXPECT_EQ(plat::detail::screen_generation(), gen);
  plat::pset(5, 5, 1);
  EXPECT_GT(plat::detail::screen_generation(), gen);
  gen = plat::detail::screen_generation();
  plat::set_palette(3, 1, 2, 3);
  EXPECT_GT(plat::detail::screen_generation(), gen);
}

// Outside the grid a code reads 0 while a blank cell reads 32, so a caller can tell the two apart.
// A row outside the grid is an empty string, not 80 spaces.
TEST_F(Display, GridReadBackOutsideIsZero) {
  EXPECT_EQ(plat::screen_char(0, 1), 0);
  EXPECT_EQ(plat::screen_char(1, 81), 0);
  EXPECT_EQ(plat::screen_char(31, 1), 0);
  EXPECT_EQ(plat::screen_row(1), std::string(80, ' '));
  EXPECT_EQ(plat::screen_row(31), "");
}

// ------------------------------------------------------------- palette --

TEST_F(Display, ModeSetLoadsTheStandardPaletteAndResetsState) {
  static const int kVga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  // All the state is spoiled first: without this, a mode set that did nothing could pass, because
  // the fixture has already set the mode once.
  for (int a = 0; a < 16; ++a) plat::set_palette(a, 1, 2, 3);
  plat::set_palette(0, 40, 40, 40);
  plat::set_color(2);
  plat::set_viewport(10, 10, 50, 50);
  plat::print_at(7, 7, "x");
  plat::pset(3, 3, 9);

  plat::screen_mode();
  for (int a = 0; a < 16; ++a) {
    int r, g, b;
    plat::get_palette(a, r, g, b);
    EXPECT_EQ(r, kVga[a][0]) << a;
    EXPECT_EQ(g, kVga[a][1]) << a;
    EXPECT_EQ(b, kVga[a][2]) << a;
    // The raw palette is one run of r, g, b triples, so a * 3 + 1 is the green component. It must
    // agree with what get_palette reports.
    EXPECT_EQ(plat::detail::palette_rgb6()[a * 3 + 1], kVga[a][1]) << a;
  }
  EXPECT_EQ(plat::color(), 15);
  EXPECT_EQ(plat::cursor_row(), 1);
  EXPECT_EQ(plat::cursor_col(), 1);
  EXPECT_EQ(plat::screen_char(7, 7), 32);
  EXPECT_EQ(count_colour(0), kScreenW * kScreenH);
  // Viewport back to the whole screen, graphics cursor at the centre.
  EXPECT_EQ(plat::point(639, 479), 0);
  // With no move before it, the stroke starts wherever the mode set left the graphics cursor.
  // Drawing from 320 to 322 shows both that start and the default colour 15.
  plat::draw("r2");
  EXPECT_EQ(px(320, 240), 15);
  EXPECT_EQ(px(322, 240), 15);
}

TEST_F(Display, PaletteComponentsAreClampedAndBadAttributesIgnored) {
  // Out of range components are pulled to the nearest limit: 70 becomes 63 and -3 becomes 0.
  // Attribute 15 is read below because -1 would land on it if attributes were masked to four bits.
  plat::set_palette(5, 70, -3, 63);
  plat::set_palette(16, 1, 1, 1);
  plat::set_palette(-1, 1, 1, 1);
  int r, g, b;
  plat::get_palette(5, r, g, b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 63);
  plat::get_palette(15, r, g, b);
  EXPECT_EQ(r, 63);
}

// ------------------------------------------- grid through fills and puts --

// A panel of text, a menu drawn over it and closed again the way the editors
// do it: capture, draw, fill with 0, put back with exclusive-or.
struct MenuCase {
  const char* name;
  // The test looks at vx1 alone to decide whether to set a viewport; when it is negative the other
  // three are ignored.
  int vx1, vy1, vx2, vy2;  // viewport (screen), or -1 for none
  int x1, y1, x2, y2;      // capture rectangle (viewport coordinates)
};

// A case prints as its name (in test listings and failures).
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuOverText : public Display, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuOverText, ClosingTheMenuLeavesThePanelReadable) {
  const MenuCase& mc = GetParam();
  plat::set_color(2);
  // Twelve rows reach down to y 191, past the bottom of each capture rectangle, so there is text
  // under the menu, cut by its edge and beyond it.
  for (int r = 1; r <= 12; ++r) plat::print_at(r, 1, "P" + std::to_string(r) + " 12.500 Glubina");
  plat::set_color(4);
  plat::print_at(3, 20, "Режим"_cp);
  std::vector<std::string> rows_before;
  for (int r = 1; r <= kRows; ++r) rows_before.push_back(plat::screen_row(r));
  const auto screen_before = whole_screen();

  if (mc.vx1 >= 0) plat::set_viewport(mc.vx1, mc.vy1, mc.vx2, mc.vy2);
  plat::Image saved;
  // The capture must come before the menu is drawn. It is the sole copy of what lies underneath,
  // the character codes included.
  ASSERT_TRUE(plat::get_image(mc.x1, mc.y1, mc.x2, mc.y2, saved));
  // The menu: outline, filled inside, items printed over it.
  const int l = std::min(mc.x1, mc.x2), t = std::min(mc.y1, mc.y2);
  // The corners are put in order because the inner fill moves each side in by one. With 150,100 to
  // 3,15 unsorted, + 1 and - 1 would widen the rectangle instead of shrinking it.
  const int r = std::max(mc.x1, mc.x2), b = std::max(mc.y1, mc.y2);
  plat::box(mc.x1, mc.y1, mc.x2, mc.y2, 2);
  plat::fill_box(l + 1, t + 1, r - 1, b - 1, 0);
  plat::set_color(2);
  plat::print_at(2, 3, "Menu item 1");
  plat::print_at(3, 3, "Menu item 2");
  // Closed.
  plat::fill_box(mc.x1, mc.y1, mc.x2, mc.y2, 0);
  // The area was just filled with 0, and saved ^ 0 is saved, so the exclusive-or acts as a plain
  // copy. Without the fill, the menu's pixels would be mixed into the picture.
  ASSERT_TRUE(plat::put_image_xor(l, t, saved));
  plat::reset_viewport();

  EXPECT_EQ(whole_screen(), screen_before);
  // Equal pixels aren't enough: the text must also read back, including rows that the menu items
  // overwrote and cells that the rectangle cuts through.
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(plat::screen_row(r), rows_before[r - 1]) << "row " << r;
}

// In "inside_offset_viewport" the origin (5, 10) moves the capture corner (3, 6) to screen (8,
// 16), a cell corner, though neither pair is aligned by itself. "unaligned" cuts through cells on
// its left side and top.
INSTANTIATE_TEST_SUITE_P(
    Grid, MenuOverText,
    ::testing::Values(MenuCase{"cell_aligned", -1, 0, 0, 0, 0, 16, 159, 95},
                      MenuCase{"unaligned", -1, 0, 0, 0, 3, 15, 150, 100},
                      MenuCase{"corners_reversed", -1, 0, 0, 0, 150, 100, 3, 15},
                      MenuCase{"inside_offset_viewport", 5, 10, 400, 300, 3, 6, 150, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, FillBlanksOnlyWhollyCoveredCells) {
  plat::print_at(2, 2, "ABC");
  // Covers the whole of column 3 (x 16..23) and only part of 2 and 4.
  plat::fill_box(12, 16, 27, 31, 0);
  EXPECT_EQ(plat::screen_char(2, 2), 'A');
  EXPECT_EQ(plat::screen_char(2, 3), 32);
  EXPECT_EQ(plat::screen_char(2, 4), 'C');
  // One pixel short of the row height: nothing blanked.
  plat::print_at(5, 1, "XY");
  plat::fill_box(0, 64, 15, 78, 0);
  EXPECT_EQ(plat::screen_row(5).substr(0, 2), "XY");
}

TEST_F(Display, ClearViewportBlanksCellsWhollyInside) {
  plat::print_at(1, 1, "ABCDEFGH");
  plat::print_at(2, 1, "ABCDEFGH");
  // x 8..35 takes in columns 2 to 4 and only half of column 5 (x 32..39), so the E stays. y 0..40
  // covers the first two rows and part of the third.
  plat::set_viewport(8, 0, 35, 40);  // columns 2..4 of row 1 and 2 wholly
  plat::clear_viewport(0);
  plat::reset_viewport();
  EXPECT_EQ(plat::screen_row(1).substr(0, 8), "A   EFGH");
  EXPECT_EQ(plat::screen_row(2).substr(0, 8), "A   EFGH");
  plat::clear_screen();
  EXPECT_EQ(plat::screen_row(1), std::string(80, ' '));
  EXPECT_EQ(count_colour(0), kScreenW * kScreenH);
}

TEST_F(Display, LinesShapesAndFillsLeaveTheGridAlone) {
  // The word occupies x 16..47 and y 32..47. The shapes below are placed to cross or touch that
  // area, yet the codes stay, unlike after fill_box or clear_viewport.
  plat::print_at(3, 3, "KEEP");
  plat::line(0, 32, 639, 47, 4);
  plat::box(16, 32, 48, 47, 5);
  plat::circle(30, 40, 10, 6);
  plat::arc(30, 40, 12, 6, 0, 3);
  plat::pset(17, 33, 9);
  plat::set_graphics_cursor(16, 40);
  plat::draw("r40");
  plat::paint(20, 40, 7, 5);
  EXPECT_EQ(plat::screen_row(3).substr(2, 4), "KEEP");
}

TEST_F(Display, XorPutOverOtherPixelsBlanksTheCellsItChanges) {
  plat::print_at(1, 1, "AB");
  plat::Image img;
  ASSERT_TRUE(plat::get_image(0, 0, 15, 15, img));
  // The image records which cells it covered as well as its pixels: 16 x 16 pixels from the top
  // left hold row 1, columns 1 and 2.
  EXPECT_EQ(img.cell_row, 1);
  EXPECT_EQ(img.cell_cols, 2);
  plat::print_at(5, 1, "CD");
  // Onto text: the cells show neither text; they read blank.
  ASSERT_TRUE(plat::put_image_xor(0, 64, img));
  EXPECT_EQ(plat::screen_char(5, 1), 32);
  EXPECT_EQ(plat::screen_char(5, 2), 32);
  // The same put again takes the picture away: the text is back.
  ASSERT_TRUE(plat::put_image_xor(0, 64, img));
  EXPECT_EQ(plat::screen_char(5, 1), 'C');
  EXPECT_EQ(plat::screen_char(5, 2), 'D');
  // Onto a blank area the picture and its codes come back.
  ASSERT_TRUE(plat::put_image_xor(0, 160, img));
  // y 160 is the top of row 11 (160 / 16 + 1). On zero pixels the exclusive-or reproduces the
  // captured glyphs exactly, so their codes are valid there.
  EXPECT_EQ(plat::screen_row(11).substr(0, 2), "AB");
  EXPECT_TRUE(cell_shows(11, 1, 'A', 15));
  // Off the cell raster by 4 pixels: nothing wholly covered is known.
  ASSERT_TRUE(plat::put_image_xor(4, 320, img));
  // The put covers x 4..19, which holds column 2 (x 8..15) whole and cuts columns 1 and 3. The
  // pixels there are halves of two glyphs, so no code fits.
  EXPECT_EQ(plat::screen_char(21, 2), 32);
}

TEST_F(Display, XorPutOfEmptyImagePartKeepsTheCell) {
  plat::print_at(1, 1, " ");
  plat::Image img;
  // Exclusive-or with 0 changes no pixel. The W at x 40, y 80, which is row 6, column 6, must keep
  // its code although a blank cell was put over it.
  ASSERT_TRUE(plat::get_image(0, 0, 7, 15, img));  // a blank cell, all 0
  plat::print_at(6, 6, "W");
  ASSERT_TRUE(plat::put_image_xor(40, 80, img));
  EXPECT_EQ(plat::screen_char(6, 6), 'W');
}

// ------------------------------------------------------ capture and put --

struct RectCase {
  int x1, y1, x2, y2;
};

// A rectangle prints, and names its case, by its corners ("m1" for -1).
std::string rect_text(int x1, int y1, int x2, int y2) {
  // Names of parameterised tests may hold only letters, digits and underscores, so a minus sign is
  // written as m: -1, 0, 10, 10 becomes "m1_0_to_10_10".
  const auto n = [](int v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
  return n(x1) + "_" + n(y1) + "_to_" + n(x2) + "_" + n(y2);
}
void PrintTo(const RectCase& c, std::ostream* os) { *os << rect_text(c.x1, c.y1, c.x2, c.y2); }

class CaptureOutside : public Display, public ::testing::WithParamInterface<RectCase> {};

TEST_P(CaptureOutside, FailsAndDrawsNothing) {
  const RectCase& rc = GetParam();
  plat::fill_box(0, 0, 639, 479, 3);
  plat::set_viewport(100, 100, 299, 199);  // 200 x 100
  plat::Image img;
  // A marker value: if the failed capture had begun to fill in the image, the 7 would be gone.
  img.w = 7;
  EXPECT_FALSE(plat::get_image(rc.x1, rc.y1, rc.x2, rc.y2, img));
  EXPECT_EQ(img.w, 7);  // untouched

  plat::Image sprite;
  // The sprite has the size of the same rectangle, so the put crosses the same viewport edge as
  // the capture did. 195..204 gives a width of 10, with five columns inside and five outside.
  sprite.w = rc.x2 - rc.x1 + 1;
  sprite.h = rc.y2 - rc.y1 + 1;
  // pixels must hold w * h entries; otherwise the put could fail for that reason and not for its
  // position.
  sprite.pixels.assign(static_cast<std::size_t>(sprite.w) * sprite.h, 5);
  const auto before = whole_screen();
  EXPECT_FALSE(plat::put_image_xor(rc.x1, rc.y1, sprite));
  EXPECT_EQ(whole_screen(), before);
}

INSTANTIATE_TEST_SUITE_P(Rasterisation, CaptureOutside,
                         ::testing::Values(RectCase{-1, 0, 10, 10},      // left of it
                                           RectCase{0, -1, 10, 10},      // above
                                           RectCase{190, 0, 200, 10},    // one past the right
                                           RectCase{0, 90, 10, 100},     // one past the bottom
                                           RectCase{195, 95, 204, 104},  // the corner
                                           RectCase{-500, -500, 900, 900}),
                         [](const auto& info) {
                           const RectCase& c = info.param;
                           return rect_text(c.x1, c.y1, c.x2, c.y2);
                         });

TEST_F(Display, CaptureAndPutAtTheViewportEdgesSucceed) {
  plat::set_viewport(100, 100, 299, 199);
  plat::Image img;
  // A 200 x 100 viewport has 199 and 99 as its last coordinates, so this is the largest rectangle
  // that fits.
  ASSERT_TRUE(plat::get_image(0, 0, 199, 99, img));
  EXPECT_EQ(img.w, 200);
  EXPECT_EQ(img.h, 100);
  EXPECT_TRUE(plat::put_image_xor(0, 0, img));
  plat::Image bad;  // no pixels
  bad.w = 2, bad.h = 2;
  EXPECT_FALSE(plat::put_image_xor(0, 0, bad));
}

TEST_F(Display, XorPutTwiceRestoresPixels) {
  plat::fill_box(0, 0, 639, 479, 6);
  plat::circle(302, 302, 2, 14);
  plat::Image dot;
  ASSERT_TRUE(plat::get_image(300, 300, 304, 304, dot));
  const auto before = whole_screen();
  ASSERT_TRUE(plat::put_image_xor(50, 60, dot));
  // The dot was captured from (300, 300), so the circle's top point (302, 300) is pixel (2, 0) of
  // the image and lands on (52, 60). 14 ^ 6 is 8, a colour used nowhere else here.
  EXPECT_EQ(px(52, 60), 14 ^ 6);
  ASSERT_TRUE(plat::put_image_xor(50, 60, dot));
  EXPECT_EQ(whole_screen(), before);
}

// -------------------------------------------------------- rasterisation --

TEST_F(Display, PsetAndPointClipToTheViewport) {
  plat::set_viewport(10, 20, 29, 39);
  struct {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {19, 19, true}, {-1, 0, false}, {0, -1, false}, {20, 0, false},
               {0, 20, false}, {-100000, 5, false}, {2147483647, 0, false}};
  for (const auto& c : cases) {
    plat::pset(c.x, c.y, 9);
    // point gives -1 outside the viewport, which can't be mistaken for colour 0. The largest int
    // is among the cases because adding the origin 10 to it would overflow.
    EXPECT_EQ(plat::point(c.x, c.y), c.inside ? 9 : -1) << c.x << "," << c.y;
  }
  EXPECT_EQ(px(10, 20), 9);
  EXPECT_EQ(px(29, 39), 9);
  // Two of the eight cases lie inside, so any other pixel of colour 9 would come from a point that
  // was moved or wrapped onto the screen.
  EXPECT_EQ(count_colour(9), 2);
  plat::reset_viewport();
  EXPECT_EQ(plat::point(640, 0), -1);
  EXPECT_EQ(plat::point(0, 480), -1);
  EXPECT_EQ(plat::point(639, 479), 0);
}

struct LineCase {
  int x1, y1, x2, y2;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << rect_text(c.x1, c.y1, c.x2, c.y2); }

class LineEnds : public Display, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEnds, EndPointsInclusiveAndOnePixelPerStep) {
  const LineCase& lc = GetParam();
  plat::line(lc.x1, lc.y1, lc.x2, lc.y2, 12);
  EXPECT_EQ(px(lc.x1, lc.y1), 12);
  EXPECT_EQ(px(lc.x2, lc.y2), 12);
  // The longer axis sets the number of steps, and the start adds one pixel. (0, 0) to (639, 479)
  // gives 640, and a line from a point to itself gives 1.
  const int steps = std::max(std::abs(lc.x2 - lc.x1), std::abs(lc.y2 - lc.y1));
  EXPECT_EQ(count_colour(12), steps + 1);
}

INSTANTIATE_TEST_SUITE_P(Rasterisation, LineEnds,
                         ::testing::Values(LineCase{5, 5, 5, 5}, LineCase{10, 10, 100, 10},
                                           LineCase{100, 10, 10, 10}, LineCase{20, 5, 20, 300},
                                           LineCase{0, 0, 639, 479}, LineCase{300, 200, 10, 400},
                                           LineCase{50, 50, 57, 90}, LineCase{7, 3, 3, 7}),
                         [](const auto& info) {
                           const LineCase& c = info.param;
                           return rect_text(c.x1, c.y1, c.x2, c.y2);
                         });

TEST_F(Display, LineStyleMaskFromBit15) {
  // The mask is read from bit 15 down, one bit a pixel, and starts again after 16. 0xF0F0
  // therefore draws four and skips four across all 32 pixels; 0x8001 below marks just the first
  // and last of 16.
  plat::line(0, 0, 31, 0, 1, 0xF0F0);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(px(x, 0), (x % 8) < 4 ? 1 : 0) << x;
  plat::line(0, 5, 15, 5, 2, 0x8001);
  EXPECT_EQ(px(0, 5), 2);
  EXPECT_EQ(px(1, 5), 0);
  EXPECT_EQ(px(15, 5), 2);
}

TEST_F(Display, FarAwayLineIsClippedQuickly) {
  // The ends are 4000000000 apart, more than an int can hold, and stepping through each pixel
  // would take billions of turns. The visible part must still be the full 640.
  plat::line(-2000000000, 240, 2000000000, 240, 3);
  EXPECT_EQ(count_colour(3), 640);
  // This line is y = x, so clipping must not shift it: (100, 100) has to stay on it.
  plat::line(-2000000000, -2000000000, 2000000000, 2000000000, 4);
  EXPECT_EQ(px(100, 100), 4);
}

TEST_F(Display, BoxCornersInAnyOrder) {
  plat::box(10, 10, 50, 40, 1);
  const auto a = whole_screen();
  plat::screen_mode();
  plat::box(50, 40, 10, 10, 1);
  EXPECT_EQ(whole_screen(), a);
  plat::screen_mode();
  plat::box(10, 40, 50, 10, 1);
  EXPECT_EQ(whole_screen(), a);
  // The box is 41 wide and 31 high. Top and bottom give 2 x 41, and the sides add 2 x 29 because
  // the corners are already counted.
  EXPECT_EQ(count_colour(1), 2 * 41 + 2 * 29);
  EXPECT_EQ(px(30, 25), 0);

  plat::screen_mode();
  plat::fill_box(50, 40, 10, 10, 2);
  EXPECT_EQ(count_colour(2), 41 * 31);
  EXPECT_EQ(px(10, 10), 2);
  EXPECT_EQ(px(50, 40), 2);
}

TEST_F(Display, CircleIsSymmetricAndClosed) {
  plat::circle(200, 200, 30, 5);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{230, 200}, {170, 200}, {200, 170}, {200, 230}})
    EXPECT_EQ(px(x, y), 5) << x << "," << y;
  EXPECT_EQ(px(200, 200), 0);
  // Filling the inside does not escape.
  plat::paint(200, 200, 6, 5);
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(200, 200), 6);
  plat::circle(400, 400, 0, 7);
  // Radius 0 is a valid circle of one pixel, its centre.
  EXPECT_EQ(count_colour(7), 1);
}

// A circle that encloses the screen, or lies wholly beside it, has no pixel
// on it and costs nothing; one that reaches in still draws its pixels.
TEST_F(Display, EnclosingOrFarCircleIsSkippedQuickly) {
  // A thousand circles with radii of about a million must finish within a second, which rules out
  // walking round the rim of each.
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 500; ++k) {
    plat::circle(320, 240, 1000000, 3);
    plat::circle(-1000000, 240, 900000, 3);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), 1.0);
  EXPECT_EQ(count_colour(3), 0);
  plat::circle(320, 240 + 1000000, 1000000, 4);  // touches the screen at its top
  EXPECT_EQ(px(320, 240), 4);
  plat::circle(-1000000, 240, 1000000, 5);  // its rim passes x 0
  EXPECT_EQ(px(0, 240), 5);
  // From the centre the screen's sides are 320 and 240 away, inside the radius of 350, but the
  // corners are 400 away. The rim is therefore visible near the corners, and a test on the sides
  // alone would skip it.
  plat::circle(320, 240, 350, 6);  // the corners lie outside it
  EXPECT_GT(count_colour(6), 0);
}

// Pixels of colour c as a set, and whether they are one 8-connected piece.
std::set<std::pair<int, int>> pixel_set(int c) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (px(x, y) == c) s.insert({x, y});
  return s;
}

bool connected8(const std::set<std::pair<int, int>>& s) {
  // No pixels counts as not connected, so an arc that drew nothing fails the check and doesn't
  // pass by default.
  if (s.empty()) return false;
  std::set<std::pair<int, int>> seen{*s.begin()};
  std::vector<std::pair<int, int>> todo{*s.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        std::pair<int, int> n{x + dx, y + dy};
        // The insert reports whether the pixel is new, so each one is queued once and the search
        // ends. If it has reached as many pixels as the set holds, there is a single piece.
        if (s.count(n) && seen.insert(n).second) todo.push_back(n);
      }
  }
  return seen.size() == s.size();
}

struct ArcCase {
  const char* name;
  double start, end;
  std::vector<double> on, off;  // directions (radians) that must / must not be drawn
};

// A case prints as its name (in test listings and failures).
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class Arcs : public Display, public ::testing::WithParamInterface<ArcCase> {};

// True when the arc has a pixel within one pixel of the circle point in
// direction `a` (counter-clockwise on screen, y up).
bool drawn_towards(int cx, int cy, int r, double a, int c) {
  const int x = static_cast<int>(std::lround(cx + r * std::cos(a)));
  // Screen y grows downwards, hence the minus: about (300, 200) with radius 40, the direction pi /
  // 2 is the point (300, 160). The one pixel margin allows for rounding.
  const int y = static_cast<int>(std::lround(cy - r * std::sin(a)));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (px(x + dx, y + dy) == c) return true;
  return false;
}

TEST_P(Arcs, DrawsTheCounterClockwiseSpanGapFree) {
  const ArcCase& ac = GetParam();
  const int cx = 300, cy = 200, r = 40;
  plat::arc(cx, cy, r, 10, ac.start, ac.end);
  for (double a : ac.on) EXPECT_TRUE(drawn_towards(cx, cy, r, a, 10)) << a;
  for (double a : ac.off) EXPECT_FALSE(drawn_towards(cx, cy, r, a, 10)) << a;
  // The directions test a few points; the connection test catches gaps between them, as well as
  // stray pixels elsewhere.
  EXPECT_TRUE(connected8(pixel_set(10)));
}

constexpr double kPi = 3.141592653589793;

// A start greater than the end runs through zero: 5.5 to 0.5 includes direction 0. 6.28318 falls
// just short of a full turn but must still reach it, a whole turn must not shrink to nothing, and
// -0.5 stands for about 5.78.
INSTANTIATE_TEST_SUITE_P(
    Rasterisation, Arcs,
    ::testing::Values(
        ArcCase{"first_quadrant", 0, 3.14159 / 2, {0, kPi / 4, kPi / 2}, {kPi, 3 * kPi / 2, 7 * kPi / 4}},
        ArcCase{"wraps_through_zero", 5.5, 0.5, {5.5, 6.0, 0, 0.3, 0.5}, {kPi, kPi / 2, 3 * kPi / 2}},
        ArcCase{"to_two_pi_with_few_digits", 3.14159, 6.28318, {kPi, 3 * kPi / 2, 0}, {kPi / 2}},
        ArcCase{"left_half", 3.14159 / 2, 3 * 3.14159 / 2, {kPi / 2, kPi, 3 * kPi / 2}, {0, kPi / 4, 7 * kPi / 4}},
        ArcCase{"full_turn", 0, 2 * kPi, {0, kPi / 2, kPi, 3 * kPi / 2, 6.2}, {}},
        ArcCase{"negative_angles_reduced", -0.5, 0.5, {0, 0.4, 2 * kPi - 0.4}, {kPi}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, ArcEndsAreExact) {
  // A quarter from the right to the top: exactly the circle's pixels with
  // x >= 0 and y <= 0 about the centre.
  plat::circle(100, 100, 25, 3);
  plat::arc(300, 100, 25, 4, 0, kPi / 2);
  for (int y = 70; y <= 130; ++y)
    for (int x = 70; x <= 130; ++x) {
      // The arc's centre is 200 pixels to the right of the circle's, so the same offset from both
      // centres is compared. The range 70..130 leaves a margin of five round the radius of 25 to
      // catch pixels outside it.
      const bool in_quarter = px(x, y) == 3 && x >= 100 && y <= 100;
      EXPECT_EQ(px(x + 200, y) == 4, in_quarter) << x << "," << y;
    }
}

TEST_F(Display, FloodFillDoesNotLeakThroughADiagonalLine) {
  // A closed diamond of diagonal (8-connected) lines.
  plat::line(100, 50, 150, 100, 4);
  plat::line(150, 100, 100, 150, 4);
  plat::line(100, 150, 50, 100, 4);
  plat::line(50, 100, 100, 50, 4);
  // Neighbouring border pixels touch only at their corners. A fill that stepped diagonally would
  // slip between them, so it has to spread sideways, up and down.
  plat::paint(100, 100, 2, 4);
  EXPECT_EQ(px(100, 100), 2);
  EXPECT_EQ(px(100, 52), 2);
  EXPECT_EQ(px(100, 48), 0);
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(152, 100), 0);
  // Inside: every pixel strictly between the edges of each row.
  int inside = 0;
  // In a row the edges lie 50 - |y - 100| to each side of x 100. Row 100 has 2 x 50 - 1 = 99
  // pixels inside and row 51 has 1; the sum is 4901.
  for (int y = 51; y < 150; ++y) inside += 2 * (50 - std::abs(y - 100)) - 1;
  EXPECT_EQ(count_colour(2), inside);
}

TEST_F(Display, FloodFillReplacesAnyColourUpToTheBorder) {
  plat::box(10, 10, 60, 60, 4);
  // Pixels that already have the fill colour must not stop the fill, as they would if that colour
  // were taken to mean "already visited".
  plat::line(20, 20, 40, 20, 2);  // already the fill colour
  plat::pset(30, 30, 9);          // another colour inside
  plat::paint(15, 15, 2, 4);
  EXPECT_EQ(px(30, 30), 2);
  EXPECT_EQ(px(35, 25), 2);
  // The box runs from 10 to 60, so its inside is 11..59, or 49 pixels each way. The total includes
  // the line and the point that were there before.
  EXPECT_EQ(count_colour(2), 49 * 49);
  EXPECT_EQ(px(5, 5), 0);
}

TEST_F(Display, FloodFillStopsAtTheViewportEdge) {
  plat::set_viewport(100, 100, 199, 149);
  plat::paint(10, 10, 3, 4);  // nothing of colour 4 anywhere
  plat::reset_viewport();
  EXPECT_EQ(count_colour(3), 100 * 50);
  EXPECT_EQ(px(100, 100), 3);
  EXPECT_EQ(px(199, 149), 3);
  EXPECT_EQ(px(99, 100), 0);
  EXPECT_EQ(px(200, 149), 0);
  EXPECT_EQ(px(199, 150), 0);
}

TEST_F(Display, FloodFillSeedOutsideTheViewportOrOnTheBorderDoesNothing) {
  plat::set_viewport(100, 100, 199, 149);
  plat::paint(-1, 10, 3, 4);
  // The viewport is 100 wide, so x 100 is the first column outside it. The seed at (5, 5) is
  // inside but has the border colour.
  plat::paint(100, 10, 3, 4);
  plat::pset(5, 5, 4);
  plat::paint(5, 5, 3, 4);
  EXPECT_EQ(count_colour(3), 0);
}

// ---------------------------------------------------------------- strokes --

TEST_F(Display, StrokeTriangleClosesAndFills) {
  plat::set_color(2);
  plat::set_graphics_cursor(100, 446);
  // From (100, 446) the pen goes down to (100, 462), up right to (108, 454) and up left back to
  // the start.
  plat::draw("c4 d16 e8 h8");
  // Down 16, up-right 8, up-left 8: back at the start.
  for (int y = 446; y <= 462; ++y) EXPECT_EQ(px(100, y), 4) << y;
  for (int k = 0; k <= 8; ++k) {
    EXPECT_EQ(px(100 + k, 446 + k), 4) << k;
    EXPECT_EQ(px(100 + k, 462 - k), 4) << k;
  }
  const int outline = count_colour(4);
  // The side down has 17 pixels with both ends. The next adds 8, as it starts on a drawn pixel,
  // and the last adds 7, as both its ends are already drawn.
  EXPECT_EQ(outline, 17 + 8 + 7);
  // Fill and border are the same colour here, so the fill must still tell the outline from what it
  // has painted itself.
  plat::paint(102, 450, 4, 4);
  EXPECT_EQ(px(0, 0), 0);
  EXPECT_EQ(px(109, 454), 0);
  EXPECT_EQ(px(99, 454), 0);
  // The inside of the triangle: columns x = 101..107, rows strictly between
  // the two diagonals.
  int inside = 0;
  // Column 100 + k has its diagonals at 446 + k and 462 - k, with 16 - 2k - 1 rows between them:
  // 13 for k = 1, 1 for k = 7, and 49 altogether.
  for (int k = 1; k <= 7; ++k) inside += 16 - 2 * k - 1;
  EXPECT_EQ(count_colour(4), outline + inside);
}

struct StrokeCase {
  const char* name;
  std::string cmd;
  std::vector<std::pair<int, int>> on;   // pixels expected in the colour
  std::vector<std::pair<int, int>> off;  // pixels expected untouched
  int colour;
  int end_x, end_y;                      // where "r0" then draws
};

// A case prints as its name (in test listings and failures).
void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

class Strokes : public Display, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(Strokes, MovesAndPrefixes) {
  const StrokeCase& sc = GetParam();
  plat::set_color(7);
  plat::set_graphics_cursor(200, 200);
  plat::draw(sc.cmd);
  for (const auto& [x, y] : sc.on) EXPECT_EQ(px(x, y), sc.colour) << x << "," << y;
  for (const auto& [x, y] : sc.off) EXPECT_EQ(px(x, y), 0) << x << "," << y;
  // A move of length 0 draws one pixel where the graphics cursor stands, which makes the end
  // position visible. It comes after the other checks because it may paint over a pixel they look
  // at.
  plat::draw("c15 r0");
  EXPECT_EQ(px(sc.end_x, sc.end_y), 15);
}

// The prefix b moves without drawing, and n draws and then returns to the start. A sign after m
// makes the move relative: m+10,-20 from (200, 200) ends at (210, 180). The four diagonals of
// length 2 lead back to the start.
INSTANTIATE_TEST_SUITE_P(
    Strokes, Strokes,
    ::testing::Values(
        StrokeCase{"default_length_one", "u", {{200, 199}, {200, 200}}, {{200, 198}}, 7, 200, 199},
        StrokeCase{"eight_directions", "C3 E2 F2 G2 H2", {{202, 198}, {204, 200}, {202, 202}, {201, 201}}, {}, 3, 200, 200},
        StrokeCase{"lower_case_and_separators", "c5;r 10 ; d5", {{210, 200}, {210, 205}}, {}, 5, 210, 205},
        StrokeCase{"blank_move_draws_nothing", "c6 bl20 l5", {{180, 200}, {175, 200}}, {{190, 200}, {200, 200}}, 6, 175, 200},
        StrokeCase{"no_update_returns", "c6 nr10 d3", {{210, 200}, {200, 203}}, {{210, 203}}, 6, 200, 203},
        StrokeCase{"move_absolute", "c9 m 250,260", {{250, 260}, {225, 230}}, {}, 9, 250, 260},
        StrokeCase{"move_relative", "c9 m+10,-20", {{210, 180}, {205, 190}}, {}, 9, 210, 180},
        StrokeCase{"blank_move_absolute", "bm30,40 c2 r3", {{30, 40}, {33, 40}}, {{200, 200}}, 2, 33, 40},
        StrokeCase{"foreground_until_c", "r4", {{204, 200}}, {}, 7, 204, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, StrokeColourStaysUntilTheForegroundIsSet) {
  plat::set_graphics_cursor(10, 10);
  plat::draw("c3 r2");
  // No colour is named here, so the stroke goes on in 3 from the command before. set_color then
  // replaces it, and the last stroke, which ends at x 16, is drawn in 5.
  plat::draw("r2");
  EXPECT_EQ(px(14, 10), 3);
  plat::set_color(5);
  plat::draw("r2");
  EXPECT_EQ(px(16, 10), 5);
}

TEST_F(Display, StrokesAreRelativeToTheViewport) {
  plat::set_viewport(10, 130, 510, 390);
  plat::set_graphics_cursor(15, 48);
  plat::draw("c14 r24");
  plat::reset_viewport();
  // The cursor (15, 48) is counted from the viewport's corner (10, 130), which gives (25, 178) on
  // the screen. 24 steps to the right end at x 49 and make 25 pixels.
  EXPECT_EQ(px(25, 178), 14);
  EXPECT_EQ(px(49, 178), 14);
  EXPECT_EQ(count_colour(14), 25);
}

TEST_F(Display, GraphicsCursorFollowsTheLastPointReferenced) {
  struct {
    void (*op)();
    int x, y;
  } cases[] = {
      {[] { plat::pset(33, 44, 1); }, 33, 44},
      {[] { plat::line(1, 2, 55, 66, 1); }, 55, 66},
      {[] { plat::circle(120, 130, 5, 1); }, 120, 130},
      {[] { plat::paint(300, 310, 1, 1); }, 300, 310},
      {[] { plat::set_graphics_cursor(0, 0); plat::draw("bm70,80"); }, 70, 80},
  };
  for (const auto& c : cases) {
    // The mode set puts the cursor back at the centre, so a call that failed to move it would not
    // inherit the position of the previous case.
    plat::screen_mode();
    c.op();
    plat::draw("c9 r0");
    EXPECT_EQ(px(c.x, c.y), 9) << c.x << "," << c.y;
  }
}

TEST_F(Display, ExtremeCoordinatesAreSafe) {
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Each value is paired with each, 64 pairs, mixing both int limits with points on the screen, so
  // sums, differences and products of coordinates are pushed past the range of int.
  const int values[] = {lo, -1000000, -1, 0, 320, 639, 1000000, hi};
  plat::set_viewport(10, 10, 600, 400);
  for (int a : values)
    for (int b : values) {
      plat::pset(a, b, 1);
      // The viewport spans 591 x 391 pixels, so 590 and 390 are the last valid coordinates; the
      // result must be -1 exactly when a point is beyond them.
      EXPECT_EQ(plat::point(a, b) == -1, a < 0 || b < 0 || a > 590 || b > 390);
      plat::line(a, b, b, a, 2);
      // Dividing by -2 flips the sign and stays in range even for the lowest int, whose plain
      // negation would overflow in the test itself.
      plat::box(a, b, a / -2, b / 3, 3);
      plat::fill_box(a, b, a / 2, b / -2, 0);
      plat::circle(a, b, 300, 4);
      plat::arc(a, b, 300, 5, 1, 2);
      plat::paint(a, b, 6, 7);
      plat::Image img;
      EXPECT_FALSE(plat::get_image(a, b, lo, hi, img));
      img.w = img.h = 2;
      img.pixels.assign(4, 1);
      // A 2 x 2 image needs one more pixel to the right and below, so its last valid corner is
      // (589, 389), one short of the last point.
      EXPECT_EQ(plat::put_image_xor(a, b, img), a >= 0 && b >= 0 && a <= 589 && b <= 389);
      plat::set_graphics_cursor(a, b);
      plat::draw("u999999999 m+999999999,-999999999 e999999999");
    }
  plat::circle(0, 0, hi, 1);
  plat::arc(0, 0, hi, 1, 0, 1);
  // Neither angle can be reduced to a turn in the usual way: one isn't a number, and the other is
  // so large that repeated subtraction of 2 pi would not end.
  plat::arc(0, 0, 5, 1, std::nan(""), 1e300);
  plat::locate(lo, hi);
  // locate pulls each value to its own limit: the lowest int gives row 1 and the highest gives
  // column 80.
  EXPECT_EQ(plat::cursor_row(), 1);
  EXPECT_EQ(plat::cursor_col(), 80);
}

TEST_F(Display, MalformedStrokesDoNotCrash) {
  plat::set_graphics_cursor(10, 10);
  // Cut-off coordinates, unknown letters, prefixes without a move, bytes above 127, numbers too
  // long for an int and an unusual colour. Reaching the end is all the test asks for; what gets
  // drawn isn't checked.
  for (const char* s : {"", "m", "m,", "m10", "m10,", "c", "x9q", "u99999999999999", "m-99999999,+99999999",
                        "bbbnnn", "\xff\xfe", "d-5", "c999 r1"})
    plat::draw(s);
  SUCCEED();
}

}  // namespace
