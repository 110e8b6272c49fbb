// millcad's program reset and full redraw.
//   mode 2  the origin pixel goes into the axis records of the in-memory
//           drawing (values 5 and 10), so that the redraw keeps the view
//   mode 4  (and any other) only the redraw
// Every mode ends with the redraw of the whole screen.
//
// Modes 1 (new program: designation line and header block) and 3 (header
// block appended) belong to the part-program writer and are added with it.
#include "cad/editor.h"

namespace cad {

void reset_program_and_redraw(std::int16_t mode) {
  if (mode == 2) {
    ed.drawing.v[5] = ed.view.origin_x;
    ed.drawing.v[10] = ed.view.origin_y;
  }

  mouse_call(2);
  draw_main_frame();
  // The rest of the redraw, in this order, as each part is added:
  //   draw_parameter_panel();
  //   redraw_drawing(mode);   (the same mode)
  //   redraw_contour();
  mouse_call(1);
}

}  // namespace cad
