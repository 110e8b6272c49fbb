// lathecad's in-place text field: the milling field with the cursor
// starting at the field's third cell whatever the text, and its bar one
// pixel row higher (the last two pixel rows of the field's own row).
#include "cad/editor.h"

namespace cad {

void edit_field(std::int16_t& column, std::int16_t& row, std::int16_t& width,
                std::string& text) {
  edit_text_field(column, row, width, text, FieldStyle{2, 1});
}

}  // namespace cad
