// Generating a program from a long contour headless: 1,000 elements (a
// zigzag of lines with an arc at every fifth corner) cut in 10 depth passes,
// every move drawn with the tool marker and every block written to the
// program work file, with no animation delay.
#include "cad/editor.h"
#include "cad/toolpath.h"
#include "kerf_bench.h"
#include "plat/bench_rounds.h"

int main() {
  cad::bench::start_editor("millcad", cad::set_work_file_names);
  cad::ed.num.start_z = 0;
  cad::ed.num.end_z = -10;
  cad::ed.num.z_step = 1;
  cad::ed.num.safe_z = 20;
  cad::bench::show_marker();

  const cad::ContourArray contour = cad::bench::long_contour();
  const cad::ToolpathPlan plan = cad::plan_depth_steps();
  const cad::Repetition once;
  const plat::bench::Rounds r = plat::bench::time_rounds(
      cad::ed.files.program, "%1\r\n", 10, [&] { cad::run_toolpath(plan, contour, once); });
  return plat::bench::report("toolpath_bench: 1000 elements, 10 passes", r, 50);
}
