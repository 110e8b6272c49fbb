// millcad's arc centre: the centre of the arc from (x1, y1) to (x2, y2) with
// radius r in direction dir (2 clockwise, 3 counter-clockwise), returned in
// (x1, y1).  A radius shorter than half the chord is raised to it (the arc
// becomes a half circle).
//
// The centre is always that of the shorter arc (at most a half circle) in the
// given direction: to the right of the direction of travel for a clockwise
// arc, to the left for a counter-clockwise one.  Chords parallel to an axis
// are solved directly; the general case intersects the perpendicular
// bisector of the chord with the circle of radius r about the end point.
#include <cmath>

#include "cad/hooks.h"

namespace cad {

namespace {

constexpr float kCoincident = 0.002f;

float root_or_zero(float s) { return s > 0.0f ? std::sqrt(s) : 0.0f; }

}  // namespace

void arc_center(float& x1, float& y1, float& x2, float& y2, float& r,
                std::int16_t& dir) {
  const float dxc = x2 - x1, dyc = y2 - y1;
  const float half_chord = std::sqrt(dxc * dxc + dyc * dyc) / 2.0f;
  if (r < half_chord) r = half_chord;

  const bool clockwise = dir == 2;
  const float dx = x1 - x2, dy = y1 - y2;
  float xc = 0, yc = 0;

  if (std::fabs(dx) < kCoincident && std::fabs(dy) < kCoincident) {
    xc = (x1 + x2) / 2.0f;
    yc = (y1 + y2) / 2.0f;
  } else if (std::fabs(dx) < kCoincident) {
    // Vertical chord: travelling up, clockwise puts the centre on the right
    // (+x); travelling down, on the left.
    yc = (y1 + y2) / 2.0f;
    const float d = yc - y2;
    const float root = root_or_zero(r * r - d * d);
    const bool right = (y2 > y1) == clockwise;
    xc = right ? x2 + root : x2 - root;
  } else if (std::fabs(dy) < kCoincident) {
    // Horizontal chord: travelling right, clockwise puts the centre below
    // (-y); travelling left, above.
    xc = (x1 + x2) / 2.0f;
    const float d = xc - x2;
    const float root = root_or_zero(r * r - d * d);
    const bool below = (x2 > x1) == clockwise;
    yc = below ? y2 - root : y2 + root;
  } else {
    // Perpendicular bisector f*x + g*y + c = 0, centre at distance r from
    // the end point.
    const float f = 2.0f * (x1 - x2);
    const float g = 2.0f * (y1 - y2);
    const float c = x2 * x2 + y2 * y2 - x1 * x1 - y1 * y1;
    const float a = c + g * y2;
    const float qa = f * f + g * g;
    const float qb = 2.0f * f * a - 2.0f * g * g * x2;
    const float qc = a * a - g * g * r * r + g * g * x2 * x2;
    const float root = root_or_zero(qb * qb - 4.0f * qa * qc);
    const float xs = (-qb - root) / (2.0f * qa);
    const float xl = (-qb + root) / (2.0f * qa);
    const bool upward = y2 > y1;
    if (clockwise)
      xc = upward ? xl : xs;
    else
      xc = upward ? xs : xl;
    yc = (-f * xc - c) / g;
  }
  x1 = xc;
  y1 = yc;
}

}  // namespace cad
