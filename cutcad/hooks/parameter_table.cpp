// cutcad's parameter table: the shared parameter file and numbers
// (millcad/shared/parameter_file.cpp), and besides them the pause (P16),
// the canned-cycle code (P21), ProcessKind (P22) and the lowering code
// (P24).  P9 and P10 mean nothing here and are not derived.
#include "cad/editor.h"

namespace cad {
namespace {

void derive_cutting_numbers() {
  const auto& p = ed.params.p;
  ed.num.pause = parameter_number(p[16]);
  ed.num.cycle_code = parameter_number(p[21]);
  ed.num.process_kind = parameter_number(p[22]);
  ed.num.lowering_code = parameter_number(p[24]);
}

}  // namespace

void parameter_table(std::int16_t mode) { run_parameter_table(mode, derive_cutting_numbers); }

}  // namespace cad
