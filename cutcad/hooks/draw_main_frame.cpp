// cutcad's screen frame: the editor frame with "процесс" (the process
// menu) as its sixth title.
#include "cad/editor.h"

namespace cad {

void draw_main_frame() { draw_editor_frame("процесс"_cp); }

}  // namespace cad
