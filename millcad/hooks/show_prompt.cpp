// millcad's prompt row: row 29 from column 1, blanks up to column 67 so that
// the Z read-out from column 68 stays.  A longer text is printed whole.
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void show_prompt(std::string_view text) {
  plat::locate(29, 1);
  plat::print(text);
  if (text.size() < 67) plat::print(std::string(67 - text.size(), ' '));
}

}  // namespace cad
