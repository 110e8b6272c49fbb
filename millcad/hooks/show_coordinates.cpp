// millcad's coordinate read-out: X and Y on row 30, Z on row 29.
//   mode 0  the mouse position, converted to world units and kept unrounded
//           in cad::mouse; shown rounded to thousandths
//   mode 1  the current element's X and Y as they are
//   other   only the text colour is set back
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void show_coordinates(std::int16_t mode) {
  float x = 0, y = 0;
  if (mode == 0) {
    mouse_call(3);
    // In single precision: the products stay well inside 2^24, so they are
    // exact, as the integer products would be without their 16-bit limit.
    mouse.world_x = view_world_x(static_cast<float>(mouse.cx));
    mouse.world_y = view_world_y(static_cast<float>(mouse.dx));
    x = round_to_thousandth(mouse.world_x);
    y = round_to_thousandth(mouse.world_y);
  } else if (mode == 1) {
    x = ed.el.x;
    y = ed.el.y;
  }
  if (mode == 0 || mode == 1) {
    print_read_out(4, 30, 55, ed.axes.letter[0], x);
    print_read_out(1, 30, 68, ed.axes.letter[1], y);
    print_read_out(5, 29, 68, ed.axes.letter[2], ed.el.z);
  }
  plat::set_color(ed.colors.text);
}

}  // namespace cad
