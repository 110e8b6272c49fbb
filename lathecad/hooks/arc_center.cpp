// lathecad's arc centre: the centre of the arc of radius r from (zs, xs) to
// (ze, xe), returned in (zs, xs); a radius shorter than half the chord is
// raised to it, in the caller's variable.
//
// Of the two circles through both points, direction code 3 (G2 in the
// lathe view) takes the first candidate when the end lies lower in X than
// the start (or level with it and lower in Z) and the second otherwise;
// code 2 takes the other one.  Equality tests are exact, so an end level
// with its start to the last bit takes the chord formula and any other end
// the general one.  Any other code gives the centre (0, 0) unless the start
// and the end coincide.  A square root of a negative number (a radicand
// left below 0 by rounding) is taken as 0.
#include <cmath>

#include "lathecad/lathecad.h"

namespace cad {

namespace {

float root(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

}  // namespace

void arc_center(float& zs, float& xs, float& ze, float& xe, float& r, std::int16_t& dir) {
  const float half_chord = std::sqrt((ze - zs) * (ze - zs) + (xe - xs) * (xe - xs)) / 2.0f;
  if (r < half_chord) r = half_chord;

  if (ze == zs && xe == xs) return;  // the centre is the point itself

  float z1, x1, z2, x2;
  if (xe == xs) {
    const float zm = (zs + ze) / 2.0f;
    const float h = root(r * r - (zm - ze) * (zm - ze));
    z1 = zm;
    x1 = xe - h;
    z2 = zm;
    x2 = xe + h;
  } else if (ze == zs) {
    const float xm = (xs + xe) / 2.0f;
    const float h = root(r * r - (xm - xe) * (xm - xe));
    z1 = ze + h;
    x1 = xm;
    z2 = ze - h;
    x2 = xm;
  } else {
    const float a_ = 2.0f * (xs - xe), b_ = 2.0f * (zs - ze);
    const float c_ = (xe * xe - xs * xs) + (ze * ze - zs * zs);
    const float e = a_ * xe + c_;
    const float a2 = a_ * a_, r2 = r * r, ze2 = ze * ze;
    const float a = a2 + b_ * b_;
    const float b = 2.0f * b_ * e - 2.0f * a2 * ze;
    const float c = e * e - a2 * r2 + a2 * ze2;
    const float d = root(b * b - 4.0f * a * c);
    z1 = (-b + d) / (2.0f * a);
    z2 = (-b - d) / (2.0f * a);
    x1 = (-b_ * z1 - c_) / a_;
    x2 = (-b_ * z2 - c_) / a_;
  }

  // The first candidate for code 3 when the end lies before the start.
  const bool end_before = xe < xs || (xe == xs && ze < zs);
  if (dir == 3 || dir == 2) {
    const bool first = (dir == 3) == end_before;
    zs = first ? z1 : z2;
    xs = first ? x1 : x2;
  } else {
    zs = 0.0f;
    xs = 0.0f;
  }
}

}  // namespace cad
