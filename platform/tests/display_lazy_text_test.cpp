// Printed text reaches the pixels only when they are needed.  Each case runs
// one sequence of drawing calls twice, with the glyphs drawn at once and
// with them drawn late, and everything the program can see must agree: the
// pixels read on the way, the captured images, the grid and the whole
// framebuffer at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../src/internal.h"
#include "plat/platform.h"

namespace {

using plat::kScreenH;
using plat::kScreenW;

// What a sequence leaves for the program to see.
struct Seen {
  std::vector<int> reads;  // point() results and captured pixels on the way
  std::vector<std::string> grid;
  std::vector<std::uint8_t> pixels;
};

using Steps = std::function<void(std::vector<int>&)>;

Seen run(const Steps& steps, bool eager) {
  plat::detail::set_eager_text(eager);
  plat::screen_mode();
  Seen s;
  steps(s.reads);
  for (int r = 1; r <= plat::kRows; ++r) s.grid.push_back(plat::screen_row(r));
  s.pixels.assign(plat::framebuffer(), plat::framebuffer() + kScreenW * kScreenH);
  plat::detail::set_eager_text(false);
  return s;
}

void read_cell_pixels(int row, int col, std::vector<int>& out) {
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = (col - 1) * 8; x < col * 8; ++x) out.push_back(plat::point(x, y));
}

void keep_image(const plat::Image& img, std::vector<int>& out) {
  out.insert(out.end(), img.pixels.begin(), img.pixels.end());
  out.insert(out.end(), img.cells.begin(), img.cells.end());
}

struct Case {
  const char* name;
  Steps steps;
};

const Case kCases[] = {
    {"CellRewrittenAfterACapture",
     [](std::vector<int>& out) {
       plat::set_color(14);
       plat::print_at(5, 10, "ABCD");
       plat::Image img;
       plat::get_image(72, 64, 111, 79, img);
       keep_image(img, out);
       plat::print_at(5, 11, "X");   // changed after the capture
       plat::print_at(5, 12, "C");   // the same code and colour again
       plat::set_color(3);
       plat::print_at(5, 13, "D");   // the same code in another colour
       plat::put_image_xor(72, 64, img);
       read_cell_pixels(5, 11, out);
       plat::put_image_xor(72, 64, img);
       plat::print_at(5, 10, "ABCD");
     }},
    {"PixelReadUnderFreshText",
     [](std::vector<int>& out) {
       plat::fill_box(0, 0, 639, 40, 1);
       plat::set_color(15);
       plat::print_at(2, 3, "Wg");
       read_cell_pixels(2, 3, out);
       plat::print_at(2, 3, "gW");
       out.push_back(plat::point(17, 20));
       plat::set_viewport(16, 16, 100, 100);
       out.push_back(plat::point(1, 4));  // viewport coordinates
       plat::reset_viewport();
       plat::print_at(2, 4, " ");
       read_cell_pixels(2, 4, out);
     }},
    {"ExclusiveOrPutOverChangedText",
     [](std::vector<int>& out) {
       plat::fill_box(200, 200, 207, 215, 9);
       plat::Image sprite;
       plat::get_image(200, 200, 207, 215, sprite);
       plat::fill_box(200, 200, 207, 215, 0);
       plat::set_color(12);
       plat::print_at(10, 20, "MN");
       plat::put_image_xor(152, 144, sprite);  // over the fresh "M"
       out.push_back(plat::screen_char(10, 20));
       plat::print_at(10, 21, "O");
       plat::put_image_xor(156, 146, sprite);  // straddling "M" and "O"
       plat::put_image_xor(152, 144, sprite);  // the first one taken away
       out.push_back(plat::screen_char(10, 20));
       out.push_back(plat::screen_char(10, 21));
       plat::put_image_xor(156, 146, sprite);
       out.push_back(plat::screen_char(10, 21));
       plat::put_image_xor(152, 144, sprite);
       plat::print_at(10, 20, "M");  // the same code over the put
     }},
    {"PrimitivesOverPendingText",
     [](std::vector<int>& out) {
       plat::set_color(10);
       plat::print_at(8, 1, "line across the text");
       plat::line(0, 120, 200, 120, 4);
       plat::print_at(8, 1, "line across the text");  // the line is printed over again
       plat::print_at(9, 1, "boxed");
       plat::fill_box(4, 130, 30, 150, 6);  // part of the cells, one wholly
       plat::print_at(9, 2, "o");
       plat::circle(20, 140, 12, 2);
       plat::box(0, 150, 47, 185, 5);
       plat::set_color(5);  // the border colour: the glyphs hold the fill back
       plat::print_at(11, 2, "#O");
       plat::paint(40, 168, 3, 5);
       read_cell_pixels(11, 2, out);
       plat::pset(3, 165, 7);
       plat::draw("C9 BM0,164 R40");
       plat::print_at(12, 1, "dark");
       plat::set_color(0);
       plat::print_at(12, 2, "a");  // colour 0 shows no glyph
       plat::fill_box(8, 176, 23, 191, 0);  // two cells wholly blanked
       plat::print_at(12, 1, "dark");
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LazyText : public ::testing::TestWithParam<Case> {};

TEST_P(LazyText, SeesTheSameAsGlyphsDrawnAtOnce) {
  const Seen eager = run(GetParam().steps, true);
  const Seen lazy = run(GetParam().steps, false);
  EXPECT_EQ(lazy.reads, eager.reads);
  EXPECT_EQ(lazy.grid, eager.grid);
  EXPECT_TRUE(lazy.pixels == eager.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sequences, LazyText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text printed again over itself leaves the screen as it was: the generation
// that tells the back ends to present does not move.
TEST(LazyTextCost, SameTextAgainChangesNothing) {
  plat::screen_mode();
  plat::set_color(7);
  plat::print_at(3, 3, "stays");
  (void)plat::framebuffer();  // drawn
  const auto gen = plat::detail::screen_generation();
  plat::print_at(3, 3, "stays");
  plat::print_at(3, 8, "   ");
  EXPECT_EQ(plat::detail::screen_generation(), gen);
  plat::print_at(3, 3, "moves");
  EXPECT_GT(plat::detail::screen_generation(), gen);
}

}  // namespace
