// Loading and redrawing a full drawing (1,200 records, the whole buffer)
// headless: the drawing file is read into the buffer and the drawing area
// repainted from it, as at start-up and after every view change.
#include <chrono>
#include <cstdio>
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

// A drawing of every kind the redraw draws: points, horizontal, vertical and
// sloped lines, circles, segments and arcs, 1,200 records in all.
std::string full_drawing() {
  std::string text;
  const auto record = [&](float k, float s, float a, float b, float c) {
    text += cad::PrintLine()
                .num(k).comma().num(s).comma().num(a).comma().num(b).comma().num(c)
                .end();
  };
  record(1, 0, 0, 0, 320);
  record(1, 1, 0, 0, 240);
  int n = 2;
  for (int i = 0; n < 1200; ++i) {
    const float f = static_cast<float>(i % 97) * 4.0f - 190.0f;
    switch (i % 7) {
      case 0: record(0, 0, f, -f / 2, 0); ++n; break;
      case 1: record(1, 0, f, f, 0); ++n; break;
      case 2: record(1, 1, f, f, 0); ++n; break;
      case 3: record(1, 2, f, 0, 0.37f); ++n; break;
      case 4: record(2, 0, f, f / 3, 25); ++n; break;
      case 5: record(5, f, -20, f + 30, 40); ++n; break;
      case 6:
        if (n + 2 > 1200) { record(0, 0, f, f, 0); ++n; break; }
        record(6, 0, 0.5f, 2.5f, 0);
        record(7, 0, f, -f, 30);
        n += 2;
        break;
    }
  }
  return text;
}

}  // namespace

int main() {
  plat::testing::init_headless("millcad");
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  cad::ed.files.drawing = "c:\\kalniro\\saprfrez\\saprbuf.dat";
  cad::ed.num.cutter_diameter = 10;
  plat::file_write_all(cad::ed.files.drawing, full_drawing());

  constexpr int kRounds = 20;
  double worst = 0, total = 0;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    cad::load_drawing();
    cad::redraw_drawing(2);
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    total += ms;
    if (ms > worst) worst = ms;
  }
  std::printf("drawing_bench: %d records (%d values), load + redraw: mean %.2f ms, worst %.2f ms "
              "(limit 50 ms)\n",
              cad::ed.drawing.used / 5, cad::ed.drawing.used, total / kRounds, worst);
  return worst < 50.0 ? 0 : 1;
}
