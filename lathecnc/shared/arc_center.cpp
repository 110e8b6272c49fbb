// The R-arc centre of the lathe and the cutting table.  Chords level in Z
// (or in X) follow the same rule as every other chord: the centre lies on
// the side that makes the arc in the commanded direction the shorter one.
#include "cad/base.h"
#include "lathecnc/shared.h"

namespace lathecnc {

void arc_center(float& start_x, float& start_z, float& end_x, float& end_z,
                float& r, std::int16_t& motion) {
  if (motion != 2 && motion != 3) {
    start_x = start_z = 0;
    return;
  }
  r = cad::arc_center_of_chord(start_x, start_z, end_x, end_z, r, motion == 2);
}

}  // namespace lathecnc
