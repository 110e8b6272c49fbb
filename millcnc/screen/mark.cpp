#include "millcnc/cnc_screen.h"

namespace cnc {

// The mark: the letters "CNC" stroked from (580,470), 5 pixels high, the
// first one inside a ring of radius 6 about (578,472); all in colour 2.
void draw_maker_mark() { draw_maker_mark_at(580, 470); }

void draw_maker_mark_at(int x, int y) {
  plat::circle(x - 2, y + 2, 6, 2);
  plat::set_graphics_cursor(x, y);
  plat::draw("C2 L4 D5 R4"      // C, inside the ring
             " BR6 U5 F5 U5"    // N
             " BR7 L4 D5 R4");  // C
}

// Sprites are put with exclusive-or; the platform refuses a put that would
// leave the viewport, and the caller simply goes on.
bool put_sprite(int x, int y, const plat::Image& sprite) {
  return plat::put_image_xor(x, y, sprite);
}

}  // namespace cnc
