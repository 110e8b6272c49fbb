// millcad's screen frame: the shared editor frame with "сверли" (the
// drilling menu) as its sixth title.
#include "cad/editor.h"

namespace cad {

void draw_main_frame() { draw_editor_frame("сверли"_cp); }

}  // namespace cad
