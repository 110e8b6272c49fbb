// Cutter-radius compensation of program blocks at run time, and the centre
// of R arcs.
//
// Under G41 / G42 the cutter centre runs on the offset of each element at
// the corrector's radius: a straight element is shifted sideways, an arc
// keeps its centre and changes its radius.  The end of a block's offset path
// is where its offset element meets the offset element of the block after
// it (read ahead by the interpreter).
#include <cmath>

#include "cad/base.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"

namespace millcnc {

namespace {

struct Point {
  float x = 0, y = 0;
};

// An offset straight element.
struct Line {
  Point p, q;
};

// Circle centres closer than this in a coordinate count as one.
constexpr float kSameCentre = 0.01f;
// Two straight elements whose directions differ by less than this angle
// (radians, as its sine) count as parallel.
constexpr float kParallel = 1e-4f;

float radius_in_force() {
  const std::int16_t d = ctl.tools.corrector;
  if (d < 0 || d >= static_cast<std::int16_t>(ctl.tools.radius.size())) return 0;
  return ctl.tools.radius[static_cast<std::size_t>(d)];
}

bool is_line(std::int16_t code) { return code == 0 || code == 1; }
bool is_arc(std::int16_t code) { return code == 2 || code == 3; }

float distance(float ax, float ay, float bx, float by) {
  return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
}

// The offset of the straight element (a, b) -> (c, d) at radius f: left of
// the direction of travel for G41 with f >= 0 (or G42 with f <= 0), right
// otherwise.
Line offset_line(float a, float b, float c, float d, float f) {
  const float af = std::fabs(f);
  const float len = distance(a, b, c, d);
  const float fy = len > 0 ? (c - a) * af / len : 0.0f;
  const float s = f * f - fy * fy;
  float fx = s != 0 ? std::sqrt(std::fabs(s)) : 0.0f;
  if (d > b) fx = -fx;
  const std::int16_t side = ctl.modal.offset_side;
  const bool left = (side == 0 && f >= 0) || (side == 1 && f <= 0);
  if (!left) {
    fx = -fx;
  }
  const float sy = left ? fy : -fy;
  return {{a + fx, b + sy}, {c + fx, d + sy}};
}

// The radius of an arc's offset: outside the arc when the cutter is on the
// outer side of the direction of travel.
float offset_radius(std::int16_t code, float r, float f) {
  const bool grows = (ctl.modal.offset_side == 0) == (code == 2);
  return grows ? r + f : r - f;
}

// The point where the ray from the centre through `end` meets the circle of
// radius rho; `end` itself when it lies on the centre.
Point along_ray(float ci, float cj, float ex, float ey, float rho) {
  const float r = distance(ci, cj, ex, ey);
  if (r == 0) return {ex, ey};
  return {ci + (ex - ci) * rho / r, cj + (ey - cj) * rho / r};
}

// Of c - root and c + root, the one nearer `target` (the minus one on a tie).
float nearer(float c, float root, float target) {
  const float minus = c - root, plus = c + root;
  return std::fabs(minus - target) <= std::fabs(plus - target) ? minus : plus;
}

float abs_root(float s) { return std::sqrt(std::fabs(s)); }

// The intersection of a line (not parallel to an axis) with a circle, the
// one nearer `target`; a line that misses the circle gives its point
// nearest the centre.
Point line_circle(const Line& l, float ci, float cj, float rho, Point target) {
  const float ux0 = l.q.x - l.p.x, uy0 = l.q.y - l.p.y;
  const float len = std::sqrt(ux0 * ux0 + uy0 * uy0);
  const float ux = ux0 / len, uy = uy0 / len;
  const float px = l.p.x - ci, py = l.p.y - cj;
  const float b = ux * px + uy * py;
  const float c = px * px + py * py - rho * rho;
  const float disc = b * b - c;
  const float root = disc > 0 ? std::sqrt(disc) : 0.0f;
  const Point minus{l.p.x + (-b - root) * ux, l.p.y + (-b - root) * uy};
  const Point plus{l.p.x + (-b + root) * ux, l.p.y + (-b + root) * uy};
  const float dm = distance(minus.x, minus.y, target.x, target.y);
  const float dp = distance(plus.x, plus.y, target.x, target.y);
  return dm <= dp ? minus : plus;
}

// Where an offset line meets an offset circle.  A line parallel to an axis
// takes, of the two roots along the other axis, the one nearer the
// programmed end `end`; any other line the intersection nearer `target`.
Point line_and_circle(const Line& l, float ci, float cj, float rho, Point end, Point target) {
  if (l.p.y == l.q.y)
    return {nearer(ci, abs_root(rho * rho - (l.p.y - cj) * (l.p.y - cj)), end.x), l.p.y};
  if (l.p.x == l.q.x)
    return {l.p.x, nearer(cj, abs_root(rho * rho - (l.p.x - ci) * (l.p.x - ci)), end.y)};
  return line_circle(l, ci, cj, rho, target);
}

// This straight block followed by a straight block: where the two offset
// lines meet.
Point line_line(const Line& a, const Line& b, float x1, float y1) {
  const Point P = a.p, Q = a.q, S = b.p, T = b.q;
  const bool this_horizontal = P.y == Q.y, next_horizontal = S.y == T.y;
  const bool this_vertical = P.x == Q.x, next_vertical = S.x == T.x;
  if (this_horizontal && next_horizontal && Q.y == S.y) return {x1, S.y};
  if (this_vertical && next_vertical && Q.x == S.x) return {S.x, y1};
  if (Q.x == S.x && Q.y == S.y) return Q;
  // Lines of the same direction (a straight edge split into two blocks) and
  // reversals have no corner: the path ends at this element's offset end.
  const float d1x = Q.x - P.x, d1y = Q.y - P.y, d2x = T.x - S.x, d2y = T.y - S.y;
  const float cross = d1x * d2y - d1y * d2x;
  const float lengths = std::sqrt(d1x * d1x + d1y * d1y) * std::sqrt(d2x * d2x + d2y * d2y);
  if (std::fabs(cross) <= kParallel * lengths) return Q;
  if (next_horizontal && this_vertical) return {Q.x, S.y};
  if (this_horizontal && next_vertical) return {S.x, Q.y};
  const float m1 = this_horizontal ? 0.0f : (Q.x - P.x) / (Q.y - P.y);
  const float m2 = next_horizontal ? 0.0f : (T.x - S.x) / (T.y - S.y);
  if (next_horizontal) return {P.x + (S.y - P.y) * m1, S.y};
  if (this_horizontal) return {S.x + (Q.y - S.y) * m2, Q.y};
  const float y = (S.x - P.x + P.y * m1 - S.y * m2) / (m1 - m2);
  return {P.x + (y - P.y) * m1, y};
}

// Two arcs: where their offset circles meet, nearer the programmed end.
Point arc_arc(float i1, float j1, float rho1, float i2, float j2, float rho2,
              float x1, float y1) {
  if (std::fabs(i2 - i1) < kSameCentre && std::fabs(j2 - j1) < kSameCentre) {
    // One centre: the point at rho1 from it on the ray through the end.
    if (std::fabs(x1 - i2) < kSameCentre) return {i2, nearer(j2, rho1, y1)};
    if (std::fabs(y1 - j2) < kSameCentre) return {nearer(i2, rho1, x1), j2};
    const float k = (x1 - i2) / (y1 - j2);
    const float e = rho1 / std::sqrt(k * k + 1);
    const float xa = i2 + k * e, xb = i2 - k * e;
    const float ya = j2 + e, yb = j2 - e;
    return {std::fabs(xa - x1) <= std::fabs(xb - x1) ? xa : xb,
            std::fabs(ya - y1) <= std::fabs(yb - y1) ? ya : yb};
  }
  // The two intersection points on the common chord, circles that miss
  // each other giving the point between them on the line of centres.
  const float dx = i2 - i1, dy = j2 - j1;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float a = (rho1 * rho1 - rho2 * rho2 + d * d) / (2 * d);
  const float s = rho1 * rho1 - a * a;
  const float h = s > 0 ? std::sqrt(s) : 0.0f;
  const float bx = i1 + a * dx / d, by = j1 + a * dy / d;
  const Point plus{bx - h * dy / d, by + h * dx / d};
  const Point minus{bx + h * dy / d, by - h * dx / d};
  const float dp = distance(plus.x, plus.y, x1, y1);
  const float dm = distance(minus.x, minus.y, x1, y1);
  return dp <= dm ? plus : minus;
}

}  // namespace

void offset_point(float& x0, float& y0, float& x1, float& y1, float& x2,
                  float& y2, float& i2, float& j2, std::int16_t& motion,
                  std::int16_t& next_motion) {
  const float f = radius_in_force();
  const float ci = ctl.targets.arc_i, cj = ctl.targets.arc_j;
  const std::int16_t state = ctl.modal.offset;
  Point result{x1, y1};

  if (state == 41 || state == 42) {
    // Compensation starts: this block ends where the next element's offset
    // begins.
    if (is_line(next_motion)) {
      result = offset_line(x1, y1, x2, y2, f).p;
    } else if (is_arc(next_motion)) {
      const float rho = offset_radius(next_motion, distance(i2, j2, x2, y2), f);
      result = along_ray(i2, j2, x1, y1, rho);
    }
  } else if (state == 40) {
    // Compensation ends after this block: it ends on its own offset.
    if (is_line(motion)) {
      result = offset_line(x0, y0, x1, y1, f).q;
      ctl.tools.corrector = 0;
    } else if (is_arc(motion)) {
      const float rho = offset_radius(motion, distance(ci, cj, x1, y1), f);
      result = along_ray(ci, cj, x1, y1, rho);
    }
  } else if (is_line(motion) && is_line(next_motion)) {
    result = line_line(offset_line(x0, y0, x1, y1, f), offset_line(x1, y1, x2, y2, f), x1, y1);
  } else if (is_line(motion) && is_arc(next_motion)) {
    // This block's offset line into the next arc's offset circle.
    const Line l = offset_line(x0, y0, x1, y1, f);
    const float rho = offset_radius(next_motion, distance(i2, j2, x2, y2), f);
    result = line_and_circle(l, i2, j2, rho, {x1, y1}, l.q);
  } else if (is_arc(motion) && is_line(next_motion)) {
    // This block's offset circle into the next block's offset line.
    const Line l = offset_line(x1, y1, x2, y2, f);
    const float rho = offset_radius(motion, distance(ci, cj, x1, y1), f);
    result = line_and_circle(l, ci, cj, rho, {x1, y1}, {x1, y1});
  } else if (is_arc(motion) && is_arc(next_motion)) {
    const float rho1 = offset_radius(motion, distance(ci, cj, x1, y1), f);
    const float rho2 = offset_radius(next_motion, distance(i2, j2, x2, y2), f);
    result = arc_arc(ci, cj, rho1, i2, j2, rho2, x1, y1);
  }
  // Degenerate elements never send the tool to infinity.
  if (std::isfinite(result.x) && std::isfinite(result.y)) {
    x1 = result.x;
    y1 = result.y;
  }
}

void offset_block_end(float& x, float& y) {
  if (radius_in_force() == 0) return;
  execute_block(2);
  ModalState& m = ctl.modal;
  if (!ctl.next_has_xy && m.offset != 40) return;
  BlockTargets& t = ctl.targets;
  float x0 = t.ref_x, y0 = t.ref_y;
  float x2 = t.next_x, y2 = t.next_y, i2 = t.next_i, j2 = t.next_j;
  offset_point(x0, y0, x, y, x2, y2, i2, j2, m.motion, m.look_motion);
  t.ref_x = t.x;
  t.ref_y = t.y;
  t.ref_z = t.z;
}

void arc_center(float& start_a, float& start_b, float& end_a, float& end_b,
                float& r, std::int16_t& motion) {
  if (motion != 2 && motion != 3) {
    start_a = start_b = 0;
    return;
  }
  cad::arc_center_of_chord(start_a, start_b, end_a, end_b, r, motion == 2);
}

}  // namespace millcnc
