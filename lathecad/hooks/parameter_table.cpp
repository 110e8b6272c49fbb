// lathecad's parameter table: P1..P29 of tekpar.dat, one text per line, and
// the numbers, axis letters and view derived from them.
//   mode 0  load the file (the lines past P29 are never written back),
//           derive the common numbers, then the lathe's own and its view
//   mode 1  save P1..P29
//   mode 3  redraw the panel
//   mode 4  redraw the panel, then save P1..P29
#include <string>

#include "lathecad/lathecad.h"
#include "plat/platform.h"

namespace cad {
namespace {

constexpr int kLatheParameters = 29;

// The lathe's own numbers (P9, P10, P16) and view: always 1000 world units
// across, the axis letters Z X Y K I J.
void derive_lathe_numbers() {
  const auto& p = ed.params.p;
  ed.num.allowance = parameter_number(p[9]);
  ed.num.depth_per_pass = parameter_number(p[10]);
  ed.num.pause = parameter_number(p[16]);

  ViewTransform& v = ed.view;
  v.width = lathe::kViewWidth;
  v.width_copy = lathe::kViewWidth;
  v.height = plat::cint(static_cast<float>(lathe::kViewWidth) * 480.0f / 640.0f);
  ed.axes.letter = {"Z", "X", "Y", "K", "I", "J"};
}

}  // namespace

void parameter_table(std::int16_t mode) {
  switch (mode) {
    case 0:
    case 3:
      run_parameter_table(mode, derive_lathe_numbers);
      break;
    case 1:
      save_parameter_texts(kLatheParameters);
      break;
    case 4:
      draw_parameter_panel();
      save_parameter_texts(kLatheParameters);
      break;
    default:
      break;
  }
}

}  // namespace cad
