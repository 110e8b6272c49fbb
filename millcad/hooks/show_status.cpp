// millcad's status row: row 30 from column 2, blanks to 40 characters so
// that the read-outs from column 55 stay.
#include "cad/editor.h"

namespace cad {

void show_status(std::string_view text) {
  print_padded(30, 2, text, 40);
}

}  // namespace cad
