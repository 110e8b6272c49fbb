// The centre of an arc of radius r from a start to an end point, shared by
// the editors' arc_center hook and the milling machine's R arcs.
//
// The centre is that of the shorter arc (at most a half circle) in the given
// direction: on the right of the direction of travel for a clockwise arc, on
// the left for a counter-clockwise one, for chords parallel to an axis as
// for every other chord.  A radius shorter than half the chord is raised to
// it (the arc becomes a half circle).  It is worked out from the chord's
// midpoint along the chord's normal, which keeps full single precision far
// from the origin.
#include <cmath>

#include "cad/base.h"

namespace cad {

float arc_center_of_chord(float& x1, float& y1, float x2, float y2, float r,
                          bool clockwise, float coincident) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float chord = std::sqrt(dx * dx + dy * dy);
  const float half_chord = chord / 2.0f;
  if (r < half_chord) r = half_chord;

  const float mx = (x1 + x2) / 2.0f, my = (y1 + y2) / 2.0f;
  if ((std::fabs(dx) < coincident && std::fabs(dy) < coincident) || !(chord > 0.0f)) {
    // Start and end coincide: no chord to stand on.
    x1 = mx;
    y1 = my;
    return r;
  }
  const float s = r * r - half_chord * half_chord;
  const float rise = s > 0.0f ? std::sqrt(s) : 0.0f;
  // Unit normal to the right of the direction of travel.
  float nx = dy / chord, ny = -dx / chord;
  if (!clockwise) {
    nx = -nx;
    ny = -ny;
  }
  x1 = mx + rise * nx;
  y1 = my + rise * ny;
  return r;
}

}  // namespace cad
