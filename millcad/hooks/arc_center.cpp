// millcad's arc centre: the centre of the arc from (x1, y1) to (x2, y2) with
// radius r in direction dir (2 clockwise, 3 counter-clockwise), returned in
// (x1, y1).  A radius shorter than half the chord is raised to it (the arc
// becomes a half circle).
//
// The centre is always that of the shorter arc (at most a half circle) in the
// given direction: to the right of the direction of travel for a clockwise
// arc, to the left for a counter-clockwise one (cad_base's
// arc_center_of_chord, which the milling machine uses as well).
#include "cad/base.h"
#include "cad/hooks.h"

namespace cad {

void arc_center(float& x1, float& y1, float& x2, float& y2, float& r,
                std::int16_t& dir) {
  r = arc_center_of_chord(x1, y1, x2, y2, r, dir == 2);
}

}  // namespace cad
