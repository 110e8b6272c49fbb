// Equidistant offset point: the corner of the cutter-centre path between
// two contour elements.  Each element is offset (a parallel line, or a
// concentric arc with a larger or smaller radius) and the two offsets are
// intersected; of two intersections the one nearer the contour corner wins.
#include <cmath>

#include "cad/editor.h"

namespace cad {
namespace {

struct Pt {
  float x = 0, y = 0;
};

float sq(float v) { return v * v; }

float dist2(Pt a, float x, float y) { return sq(a.x - x) + sq(a.y - y); }

// Square root of a discriminant that rounding may have pushed below zero.
float root0(float v) { return v > 0 ? std::sqrt(v) : 0.0f; }

// Offset of the line (a, b)-(c, d) by |u| on `side` (41 left of travel,
// 42 right): start into p, end into q.
void offset_line(float a, float b, float c, float d, float u, i16 side,
                 Pt& p, Pt& q) {
  const float len = std::sqrt(sq(d - b) + sq(c - a));
  const float au = std::fabs(u);
  const float fy = len != 0 ? (c - a) * au / len : 0.0f;
  const float rest = sq(u) - sq(fy);
  float fx = rest > 0 ? std::sqrt(std::fabs(rest)) : 0.0f;
  if (d > b) fx = -fx;
  if (side == 41) {
    p = {a + fx, b + fy};
    q = {c + fx, d + fy};
  } else {
    p = {a - fx, b - fy};
    q = {c - fx, d - fy};
  }
}

// Offset radius of an arc of radius r and kind 2 (clockwise) or 3.
float offset_radius(float r, i16 kind, float u, i16 side) {
  const bool grows = (side == 41) == (kind == 2);
  return grows ? r + u : r - u;
}

// Intersections of the line through p-q (neither horizontal nor vertical)
// with the circle (cx, cy, rho): the two roots, first the one with -sqrt.
void line_circle(Pt p, Pt q, float cx, float cy, float rho, Pt& r1, Pt& r2) {
  const float m = (q.x - p.x) / (q.y - p.y);
  const float n = p.y * m - p.x;
  const float a = m * m + 1;
  const float b = 2 * cx * m + 2 * m * n + 2 * cy;
  const float c = cx * cx + cy * cy + n * n + 2 * cx * n - rho * rho;
  const float sd = root0(b * b - 4 * a * c);
  r1.y = (b - sd) / (2 * a);
  r1.x = m * r1.y - n;
  r2.y = (b + sd) / (2 * a);
  r2.x = m * r2.y - n;
}

// The offset line p-q (of a line) meets the offset circle (cx, cy, rho) of
// an arc; `ref` picks the root in the general case, (x1, y1) is the
// contour corner for the horizontal and vertical cases.
Pt line_meets_circle(Pt p, Pt q, float cx, float cy, float rho, float x1,
                     float y1, Pt ref) {
  if (p.y == q.y) {
    const float y = q.y;
    const float s = std::sqrt(std::fabs(rho * rho - sq(y - cy)));
    const float xa = cx - s, xb = cx + s;
    return {std::fabs(xb - x1) < std::fabs(xa - x1) ? xb : xa, y};
  }
  if (p.x == q.x) {
    const float x = q.x;
    const float s = std::sqrt(std::fabs(rho * rho - sq(x - cx)));
    const float ya = cy - s, yb = cy + s;
    return {x, std::fabs(yb - y1) < std::fabs(ya - y1) ? yb : ya};
  }
  Pt r1, r2;
  line_circle(p, q, cx, cy, rho, r1, r2);
  return dist2(r2, ref.x, ref.y) < dist2(r1, ref.x, ref.y) ? r2 : r1;
}

// Line to line: current offset p-q, next offset s-t.  Parallel offsets
// that the exact tests do not catch (a straight continuation or a
// reversal) give q, the end of the current offset; `parallel` tells that
// the contour elements themselves run (nearly) parallel, where the general
// formula would divide by a difference of rounding noise.
Pt line_meets_line(Pt p, Pt q, Pt s, Pt t, float x1, float y1,
                   bool parallel) {
  if (p.y == q.y && q.y == s.y && s.y == t.y) return {x1, s.y};
  if (p.x == q.x && q.x == s.x && s.x == t.x) return {s.x, y1};
  if (q.x == s.x && q.y == s.y) return q;
  const bool next_h = s.y == t.y, cur_h = p.y == q.y;
  const bool next_v = s.x == t.x, cur_v = p.x == q.x;
  if (next_h && cur_v) return {q.x, s.y};
  if (cur_h && next_v) return {s.x, q.y};
  if (next_h) {
    if (cur_h) return q;  // parallel
    const float y = s.y;
    return {p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y), y};
  }
  if (cur_h) {
    const float y = q.y;
    return {s.x + (y - s.y) * (t.x - s.x) / (t.y - s.y), y};
  }
  const float m1 = (q.x - p.x) / (q.y - p.y);
  const float m2 = (t.x - s.x) / (t.y - s.y);
  if (parallel || m2 - m1 == 0) return q;
  const float y = (m2 * s.y - m1 * p.y - s.x + p.x) / (m2 - m1);
  return {p.x + (y - p.y) * m1, y};
}

// Arc to arc: offset circles (i, j, rho1) and (xc2, yc2, rho2).
Pt circle_meets_circle(float i, float j, float rho1, float xc2, float yc2,
                       float rho2, float x1, float y1) {
  constexpr float tol = 0.01f;
  if (std::fabs(i - xc2) < tol && std::fabs(j - yc2) < tol) {
    if (std::fabs(x1 - xc2) < tol) {
      const float ya = yc2 + rho1, yb = yc2 - rho1;
      return {xc2, std::fabs(yb - y1) < std::fabs(ya - y1) ? yb : ya};
    }
    if (std::fabs(y1 - yc2) < tol) {
      const float xa = xc2 + rho1, xb = xc2 - rho1;
      return {std::fabs(xb - x1) < std::fabs(xa - x1) ? xb : xa, yc2};
    }
    const float k = (x1 - xc2) / (y1 - yc2);
    const float e = rho1 / std::sqrt(k * k + 1);
    const float xa = xc2 + k * e, ya = yc2 + e;
    const float xb = xc2 - k * e, yb = yc2 - e;
    return {std::fabs(xb - x1) < std::fabs(xa - x1) ? xb : xa,
            std::fabs(yb - y1) < std::fabs(ya - y1) ? yb : ya};
  }
  if (std::fabs(xc2 - i) < tol) {
    const float y = (rho2 * rho2 - rho1 * rho1 - yc2 * yc2 + j * j) /
                    (2 * (j - yc2));
    const float s = root0(rho1 * rho1 - sq(y - j));
    const float xa = i + s, xb = i - s;
    return {std::fabs(xb - x1) < std::fabs(xa - x1) ? xb : xa, y};
  }
  if (std::fabs(j - yc2) < tol) {
    const float x = (rho2 * rho2 - rho1 * rho1 - xc2 * xc2 + i * i) /
                    (2 * (i - xc2));
    const float s = root0(rho1 * rho1 - sq(x - i));
    const float ya = j + s, yb = j - s;
    return {x, std::fabs(yb - y1) < std::fabs(ya - y1) ? yb : ya};
  }
  const float rhs = rho1 * rho1 - rho2 * rho2 - j * j + yc2 * yc2 - i * i +
                    xc2 * xc2;
  const float g = rhs / (2 * (xc2 - i));
  const float k = 2 * (yc2 - j) / (2 * (xc2 - i));
  const float a = k * k + 1;
  const float b = 2 * g * k - 2 * i * k + 2 * j;
  const float c = g * g - 2 * i * g + i * i + j * j - rho1 * rho1;
  const float sd = root0(b * b - 4 * a * c);
  Pt r1, r2;
  r1.y = (b + sd) / (2 * a);
  r1.x = g - k * r1.y;
  r2.y = (b - sd) / (2 * a);
  r2.x = g - k * r2.y;
  return dist2(r2, x1, y1) < dist2(r1, x1, y1) ? r2 : r1;
}

// The point moved along the ray from the centre onto the offset circle.
bool radial(float cx, float cy, float px, float py, float rho, Pt& out) {
  const float r = std::sqrt(sq(px - cx) + sq(py - cy));
  if (r == 0) return false;
  out = {cx + (px - cx) * rho / r, cy + (py - cy) * rho / r};
  return true;
}

}  // namespace

void offset_point(float& x0, float& y0, float& x1, float& y1, float& x2,
                  float& y2, float& xc2, float& yc2, i16& kind1, i16& kind2) {
  if (kind1 < 0 || kind1 > 3 || kind2 < 0 || kind2 > 3) return;
  const float u = ed.offset.width / 2;
  const i16 side = ed.offset.side;
  const float ci = ed.el.i, cj = ed.el.j;  // centre of the current arc
  const bool cur_arc = kind1 >= 2, next_arc = kind2 >= 2;
  Pt res{x1, y1};
  bool ok = true;

  Pt p, q, s, t;
  if (kind1 == 1) offset_line(x0, y0, x1, y1, u, side, p, q);
  if (kind2 == 1) offset_line(x1, y1, x2, y2, u, side, s, t);
  float rho1 = 0, rho2 = 0;
  if (cur_arc)
    rho1 = offset_radius(std::sqrt(sq(x1 - ci) + sq(y1 - cj)), kind1, u, side);
  if (next_arc)
    rho2 = offset_radius(std::sqrt(sq(x2 - xc2) + sq(y2 - yc2)), kind2, u,
                         side);

  if (kind1 == 0) {
    if (kind2 == 1) {
      res = s;
    } else if (next_arc) {
      const float r = std::sqrt(sq(x2 - xc2) + sq(y2 - yc2));
      ok = r != 0;
      if (ok) res = {xc2 + (x1 - xc2) * rho2 / r, yc2 + (y1 - yc2) * rho2 / r};
    } else {
      ok = false;  // a start point with nothing after it stays
    }
  } else if (kind2 == 0) {
    if (kind1 == 1)
      res = q;
    else
      ok = radial(ci, cj, x1, y1, rho1, res);
  } else if (kind1 == 1 && kind2 == 1) {
    const float ax = x1 - x0, ay = y1 - y0, bx = x2 - x1, by = y2 - y1;
    const float cross = ax * by - ay * bx;
    const float lens = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    res = line_meets_line(p, q, s, t, x1, y1,
                          std::fabs(cross) <= 1e-6f * lens);
  } else if (kind1 == 1) {
    res = line_meets_circle(p, q, xc2, yc2, rho2, x1, y1, q);
  } else if (kind2 == 1) {
    res = line_meets_circle(s, t, ci, cj, rho1, x1, y1, Pt{x1, y1});
  } else {
    res = circle_meets_circle(ci, cj, rho1, xc2, yc2, rho2, x1, y1);
  }
  // A block must never carry an infinite or undefined word: whatever
  // degenerate input got here, the contour point is kept.
  if (ok && std::isfinite(res.x) && std::isfinite(res.y)) {
    x1 = res.x;
    y1 = res.y;
  }
}

}  // namespace cad
