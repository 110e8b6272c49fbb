// Generating a cutting program from a long contour headless: 1,000 elements
// (a zigzag of lines with an arc at every fifth corner) cut with the kerf in
// 10 copies around a circle, every move drawn with the tool marker and
// every block written to the program work file, with no animation delay.
#include <chrono>
#include <cstdio>
#include <string>

#include "cutcad/cutcad.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

cad::ContourArray long_contour() {
  cad::ContourArray c;
  c.set(1, {0, -250, 0, 0});
  float x = -250, y = 0;
  for (int k = 2; k <= 1001; ++k) {
    x += 0.5f;
    y = (k % 2 == 0) ? 3.0f : 0.0f;
    const cad::i16 kind = k % 5 == 0 ? static_cast<cad::i16>(2 + (k / 5) % 2) : cad::i16(1);
    c.set(k, {kind, x, y, kind == 1 ? 0.0f : 4.0f});
  }
  c.elements = 1000;
  return c;
}

}  // namespace

int main() {
  plat::testing::init_headless("cutcad");
  plat::testing::set_idle_limit(0);
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  cutcad::set_work_file_names();
  cad::ed.block.step = 2;
  auto& p = cad::ed.params.p;
  p[1] = "G90";
  p[8] = "D1";
  p[21] = "G0";
  p[22] = "P0";
  cad::ed.num.abs_code = 90;
  cad::ed.offset.side = 42;
  cad::ed.num.cutter_diameter = 0.4f;
  cad::ed.offset.width = 0.4f;
  cad::ed.num.safe_distance = 1;
  cad::ed.sprite.animation_delay_ms = 0;
  std::int16_t marker = 23;
  cad::draw_element(marker);

  const cad::ContourArray contour = long_contour();
  cad::Repetition circle;
  circle.pattern = 2;
  circle.n = 10;
  circle.cx = 0;
  circle.cy = -300;

  constexpr int kRounds = 10;
  double worst = 0, total = 0;
  std::size_t blocks = 0;
  for (int i = 0; i < kRounds; ++i) {
    plat::file_write_all(cad::ed.files.program, "%1\r\n");
    const auto start = std::chrono::steady_clock::now();
    cutcad::write_toolpath(contour, circle, 2);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    total += ms;
    if (ms > worst) worst = ms;
    std::string text;
    plat::file_read_all(cad::ed.files.program, text);
    blocks = 0;
    for (char ch : text) blocks += ch == '\n';
  }
  std::printf("generator_bench: 1000 elements, 10 circular copies, %zu lines written: mean "
              "%.2f ms, worst %.2f ms (goal 50 ms)\n",
              blocks, total / kRounds, worst);
  return worst < 50.0 ? 0 : 1;
}
