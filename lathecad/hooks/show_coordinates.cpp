// lathecad's coordinate read-out on row 30: Z at column 55, X at column 68.
//   mode 0  the mouse position, converted to world units and kept as
//           computed in cad::mouse; shown cut to a thousandth towards minus
//           infinity
//   mode 1  the current point's Z and X as they are
//   other   only the text colour is set back
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void show_coordinates(std::int16_t mode) {
  float z = 0, x = 0;
  if (mode == 0) {
    mouse_call(3);
    mouse.world_x = view_world_x(static_cast<float>(mouse.cx));
    mouse.world_y = view_world_y(static_cast<float>(mouse.dx));
    z = floor_to_thousandth(mouse.world_x);
    x = floor_to_thousandth(mouse.world_y);
  } else if (mode == 1) {
    z = ed.el.x;
    x = ed.el.y;
  }
  if (mode == 0 || mode == 1) {
    print_read_out(4, 30, 55, ed.axes.letter[0], z);
    print_read_out(1, 30, 68, ed.axes.letter[1], x);
  }
  plat::set_color(ed.colors.text);
}

}  // namespace cad
