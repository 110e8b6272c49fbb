// The one way every program talks to the mouse driver.
#include <cstdint>

#include "cad/base.h"
#include "plat/platform.h"

namespace cad {

MouseState mouse;

void mouse_interrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                     std::int16_t& dx) {
  mouse.in_ax = ax;
  mouse.in_bx = bx;
  mouse.in_cx = cx;
  mouse.in_dx = dx;
  mouse.out_ax = mouse.in_ax;
  mouse.out_bx = mouse.in_bx;
  mouse.out_cx = mouse.in_cx;
  mouse.out_dx = mouse.in_dx;
  plat::mouse_driver(mouse.out_ax, mouse.out_bx, mouse.out_cx, mouse.out_dx);
  ax = mouse.out_ax;
  bx = mouse.out_bx;
  cx = mouse.out_cx;
  dx = mouse.out_dx;
}

// BX, CX and DX go to the driver as the previous call left them: for
// function 5 the BX of the last call chooses the button whose press count
// comes back; the callers use only the button state it returns.
void mouse_call(std::int16_t fn) {
  mouse.ax = fn;
  mouse_interrupt(mouse.ax, mouse.bx, mouse.cx, mouse.dx);
}

}  // namespace cad
