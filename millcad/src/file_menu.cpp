// The milling editor's file menu: a new form puts the origin at the
// middle of the screen.
#include "cad/editor.h"

namespace cad {

void file_menu() { run_file_menu(320, 240); }

}  // namespace cad
