// The turning dialect's versions of the program store and the manual path:
// the milling editor's procedures with the lathe's name box, end block,
// motion words and marker modes.
#include "cad/drilling.h"
#include "cad/editor.h"
#include "lathecad/gen.h"

namespace lathe {

void save_program_as() {
  cad::StoreForm form;
  form.column = 13;
  form.longest_name = 8;
  form.field_lead = 2;  // the lathe field starts typing at its third cell
  form.end_words = "M5M2";
  cad::save_program_as(form);
}

void manual_path(std::int16_t mode) {
  cad::ManualPathForm form;
  form.rapid = "G0";
  form.feed = "G1";
  form.rapid_marker = 17;
  form.hole_marker = 17;
  form.hole_drilling = 0;
  form.esc_in_field_ends = true;
  cad::manual_path(mode, form);
}

}  // namespace lathe
