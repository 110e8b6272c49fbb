// millcad's parameter table: the shared parameter file and numbers
// (millcad/shared/parameter_file.cpp), and besides them the allowance (P9)
// and the depth per contour pass (P10).
#include "cad/editor.h"

namespace cad {
namespace {

void derive_milling_numbers() {
  ed.num.allowance = parameter_number(ed.params.p[9]);
  ed.num.depth_per_pass = parameter_number(ed.params.p[10]);
}

}  // namespace

void parameter_table(std::int16_t mode) { run_parameter_table(mode, derive_milling_numbers); }

}  // namespace cad
