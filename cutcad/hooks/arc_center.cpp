// cutcad's arc centre: as the milling editor's (cad_base's
// arc_center_of_chord), but only a start and end that are the same point
// give the midpoint; a chord however short is an arc's chord.
#include "cad/base.h"
#include "cad/hooks.h"

namespace cad {

void arc_center(float& x1, float& y1, float& x2, float& y2, float& r, std::int16_t& dir) {
  r = arc_center_of_chord(x1, y1, x2, y2, r, dir == 2, 0.0f);
}

}  // namespace cad
