#include "millcnc/cnc_screen.h"

namespace cnc {

void draw_3d_frame(std::int16_t x, std::int16_t y, std::int16_t w,
                   std::int16_t h, std::int16_t style) {
  int outline = 0, edge = 0;
  switch (style) {
    case kRaised: outline = 2; edge = 3; break;
    case kSunken: outline = 3; edge = 2; break;
    case kErase: plat::fill_box(x, y, x + w, y + h, 0); return;
    default: return;
  }
  plat::box(x, y, x + w, y + h, outline);
  plat::line(x, y, x + w - 1, y, edge);      // top edge
  plat::line(x, y + 1, x, y + h - 2, edge);  // left edge
}

}  // namespace cnc
