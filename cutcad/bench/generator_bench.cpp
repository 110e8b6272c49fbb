// Generating a cutting program from a long contour headless: 1,000 elements
// (a zigzag of lines with an arc at every fifth corner) cut with the kerf in
// 10 copies around a circle, every move drawn with the tool marker and
// every block written to the program work file, with no animation delay.
#include "../../millcad/bench/kerf_bench.h"
#include "cutcad/cutcad.h"
#include "plat/bench_rounds.h"

int main() {
  cad::bench::start_editor("cutcad", cutcad::set_work_file_names);
  cad::ed.params.p[21] = "G0";
  cad::ed.params.p[22] = "P0";
  cad::ed.offset.width = 0.4f;
  cad::bench::show_marker();

  const cad::ContourArray contour = cad::bench::long_contour();
  cad::Repetition circle;
  circle.pattern = 2;
  circle.n = 10;
  circle.cx = 0;
  circle.cy = -300;
  const plat::bench::Rounds r = plat::bench::time_rounds(
      cad::ed.files.program, "%1\r\n", 10, [&] { cutcad::write_toolpath(contour, circle, 2); });
  return plat::bench::report("generator_bench: 1000 elements, 10 circular copies", r, 50);
}
