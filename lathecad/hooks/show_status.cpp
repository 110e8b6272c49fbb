// lathecad's status row: row 30 from column 2, then blanks up to column 80.
#include "lathecad/lathecad.h"

namespace cad {

void show_status(std::string_view text) {
  print_padded(30, 2, text, 79);
}

}  // namespace cad
