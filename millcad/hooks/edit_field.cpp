// millcad's in-place text field: edits what the screen shows in the cells
// column .. column + width of a text row and, on Enter, returns what they
// show with the blanks left out.  Right button or Esc cancels (the Esc text).
// The cursor starts after the text; its bar lies on the cell's last pixel
// row and the first of the row below.
#include "cad/editor.h"

namespace cad {

void edit_field(std::int16_t& column, std::int16_t& row, std::int16_t& width,
                std::string& text) {
  edit_text_field(column, row, width, text, FieldStyle{});
}

}  // namespace cad
