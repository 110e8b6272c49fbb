// Generating a turning program from a long contour headless: 1,000 elements
// over 100 mm (lines 0.1 long rising 0.01 in X each, an arc at every fifth),
// roughed along Z with the allowance layer and finished, every move drawn
// with the tool marker and every block written to the program work file.
#include "cad/editor.h"
#include "cad/toolpath.h"
#include "lathecad/gen.h"
#include "plat/bench_rounds.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

cad::ContourArray long_contour() {
  cad::ContourArray c;
  c.set(1, {0, 0, 10, 0});
  float z = 0, x = 10;
  for (int k = 2; k <= 1001; ++k) {
    z -= 0.1f;
    x += 0.01f;
    const cad::i16 kind = k % 5 == 0 ? static_cast<cad::i16>(2 + (k / 5) % 2) : cad::i16(1);
    c.set(k, {kind, z, x, kind == 1 ? 0.0f : 4.0f});
  }
  c.elements = 1000;
  return c;
}

}  // namespace

int main() {
  plat::testing::init_headless("lathecad");
  plat::testing::set_idle_limit(0);
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  cad::ed.files.program = "c:\\kalniro\\saprtok\\program.dat";
  cad::ed.axes.letter = {"Z", "X", "Y", "K", "I", "J"};
  cad::ed.block.step = 2;
  cad::ed.offset.side = 41;
  cad::ed.num.allowance = 1;
  cad::ed.num.depth_per_pass = 0.5f;
  cad::ed.view.origin_x = 600;
  cad::ed.view.origin_y = 40;

  const cad::ContourArray contour = long_contour();
  const plat::bench::Rounds r =
      plat::bench::time_rounds(cad::ed.files.program, "%\r\n", 10,
                               [&] { lathe::write_turning(lathe::plan_turning(4, contour)); });
  return plat::bench::report("generator_bench: 1000 elements roughed and finished", r, 50);
}
