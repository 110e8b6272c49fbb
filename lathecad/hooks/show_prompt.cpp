// lathecad's prompt row: row 29 from column 1, then blanks up to column 79.
#include "lathecad/lathecad.h"

namespace cad {

void show_prompt(std::string_view text) {
  print_padded(29, 1, text, 79);
}

}  // namespace cad
