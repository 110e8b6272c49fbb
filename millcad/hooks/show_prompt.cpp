// millcad's prompt row: row 29 from column 1, blanks up to column 67 so that
// the Z read-out from column 68 stays.  A longer text is printed whole.
#include "cad/editor.h"

namespace cad {

void show_prompt(std::string_view text) {
  print_padded(29, 1, text, 67);
}

}  // namespace cad
