// Importing a DXF drawing of 1,000 entities headless (lines, circles, arcs
// and closed polylines of three vertices, a quarter each): the text read
// into records, and the whole import into a new drawing as the file menu
// makes it, with the drawing loaded again and redrawn as the editor is set
// up after it (the import stops where the drawing buffer's 6000 values are
// full).  The editor's start-up delay calibration, which takes 0.1 s by
// design, is not part of it.
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace {

std::string number(int i, int spread) {
  return std::to_string(i % spread) + "." + std::to_string(i % 7);
}

std::string entities(int count) {
  std::string t = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  const auto add = [&](std::initializer_list<std::string> lines) {
    for (const std::string& l : lines) t += l + "\r\n";
  };
  for (int i = 0; i < count; ++i) {
    const std::string x = number(i, 200), y = number(i * 3, 150);
    switch (i % 4) {
      case 0:
        add({"0", "LINE", "8", "0", "10", x, "20", y, "30", "0.0", "11", y, "21", x, "31", "0.0"});
        break;
      case 1:
        add({"0", "CIRCLE", "8", "0", "10", x, "20", y, "30", "0.0", "40", "12.5"});
        break;
      case 2:
        add({"0", "ARC", "8", "0", "10", x, "20", y, "30", "0.0", "40", "7.5", "50", "30.0",
             "51", "200.0"});
        break;
      default:
        add({"0", "POLYLINE", "8", "0", "66", "1", "70", "1", "0", "VERTEX", "8", "0", "10", x,
             "20", y, "0", "VERTEX", "8", "0", "10", y, "20", x, "0", "VERTEX", "8", "0", "10",
             x, "20", x, "0", "SEQEND"});
        break;
    }
  }
  return t + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  plat::testing::init_headless("millcad");
  plat::screen_mode();
  cad::ed = cad::EditorState{};
  cad::set_work_file_names();
  cad::ed.num.cutter_diameter = 10;
  const std::string text = entities(1000);
  const char* const path = "c:\\kalniro\\DXF\\bench.dxf";
  plat::file_write_all(path, text);

  constexpr int kRounds = 20;
  double read_worst = 0, import_worst = 0, import_total = 0;
  std::size_t values = 0;
  bool full = false;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    values = cad::read_dxf(text, 1 << 30).values.size();
    const double read_ms = ms_since(start);
    if (read_ms > read_worst) read_worst = read_ms;

    plat::file_write_all(cad::ed.files.drawing, "");  // a new form
    start = std::chrono::steady_clock::now();
    cad::import_dxf_file(path, full);
    cad::load_drawing();
    cad::redraw_drawing(2);
    const double import_ms = ms_since(start);
    import_total += import_ms;
    if (import_ms > import_worst) import_worst = import_ms;
  }
  std::printf("dxf_bench: 1000 entities (%zu bytes, %zu values): reading worst %.2f ms; import "
              "into a new drawing (%d values%s), reload and redraw: mean %.2f ms, worst %.2f ms "
              "(limit 100 ms)\n",
              text.size(), values, read_worst, cad::ed.drawing.used,
              full ? ", stopped at the buffer's 6000" : "", import_total / kRounds, import_worst);
  return read_worst < 100.0 && import_worst < 100.0 ? 0 : 1;
}
