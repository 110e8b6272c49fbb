// Kerf compensation: under G41 (torch left of the path) or G42 (right) the
// end point of a block becomes the corner where the current element and the
// next one meet once both are shifted sideways by half the kerf.
#include <cmath>

#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

struct Pt {
  float x = 0, y = 0;
};

struct Line {
  Pt a, b;  // shifted start and end
};

float dist2(Pt p, Pt q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); }

bool is_line(std::int16_t m) { return m == 0 || m == 1; }
bool is_arc(std::int16_t m) { return m == 2 || m == 3; }

// The line from p to q shifted by the kerf's size to the side in force.
Line shifted_line(Pt p, Pt q, float k, std::int16_t side) {
  const float l = std::sqrt(dist2(p, q));
  const float ak = std::fabs(k);
  const float v = l == 0 ? 0.0f : ak * (q.x - p.x) / l;
  const float under = std::fabs(ak * ak - v * v);
  float s = under == 0 ? 0.0f : std::sqrt(under);
  if (q.y > p.y) s = -s;
  const float dx = side == 0 ? s : -s, dy = side == 0 ? v : -v;
  return {{p.x + dx, p.y + dy}, {q.x + dx, q.y + dy}};
}

// The radius of the arc of direction `motion` shifted by k (with its sign).
float shifted_radius(float r, float k, std::int16_t motion, std::int16_t side) {
  const bool outward = (side == 0 && motion == 2) || (side == 1 && motion == 3);
  return outward ? r + k : r - k;
}

Pt radial(Pt target, Pt centre, float r, float r_shifted) {
  if (r == 0) return target;
  const float f = r_shifted / r;
  return {centre.x + (target.x - centre.x) * f, centre.y + (target.y - centre.y) * f};
}

Pt nearer(Pt a, Pt b, Pt to) { return dist2(a, to) <= dist2(b, to) ? a : b; }

float root(float v) { return v <= 0 ? 0.0f : std::sqrt(v); }

Pt line_line(const Line& c, const Line& n, Pt target) {
  const float x0 = c.a.x, y0 = c.a.y, x1 = c.b.x, y1 = c.b.y;
  const float x2 = n.a.x, y2 = n.a.y, x3 = n.b.x, y3 = n.b.y;
  if (y0 == y1 && y1 == y2 && y2 == y3) return {target.x, y0};
  if (x0 == x1 && x1 == x2 && x2 == x3) return {x0, target.y};
  if (x1 == x2 && y1 == y2) return {x1, y1};
  const bool c_h = y0 == y1, c_v = x0 == x1, n_h = y2 == y3, n_v = x2 == x3;
  if (n_h && c_v) return {x1, y2};
  if (c_h && n_v) return {x2, y1};
  // Parallel lines that do not meet (a reversal): the current line's end.
  if ((c_h && n_h) || (c_v && n_v)) return c.b;
  if (n_h) return {x0 + (y2 - y0) * (x1 - x0) / (y1 - y0), y2};
  if (c_h) return {x2 + (y1 - y2) * (x3 - x2) / (y3 - y2), y1};
  const float a = (x1 - x0) / (y1 - y0);
  const float b = (x3 - x2) / (y3 - y2);
  if (b == a) return c.b;
  const float y = (x0 + y2 * b - y0 * a - x2) / (b - a);
  return {x0 + a * (y - y0), y};
}

// The shifted line and the circle (centre, radius): vertical and horizontal
// lines by their own rule (the programmed target chooses the root), others
// the intersection nearer to `near`.
Pt line_circle(const Line& l, Pt centre, float r, Pt target, Pt near) {
  if (l.a.x == l.b.x) {
    const float x = l.a.x;
    const float h = std::sqrt(std::fabs(r * r - (x - centre.x) * (x - centre.x)));
    const float y1 = centre.y + h, y2 = centre.y - h;
    return {x, std::fabs(y1 - target.y) <= std::fabs(y2 - target.y) ? y1 : y2};
  }
  if (l.a.y == l.b.y) {
    const float y = l.a.y;
    const float h = std::sqrt(std::fabs(r * r - (y - centre.y) * (y - centre.y)));
    const float x1 = centre.x + h, x2 = centre.x - h;
    return {std::fabs(x1 - target.x) <= std::fabs(x2 - target.x) ? x1 : x2, y};
  }
  const float dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
  const float fx = l.a.x - centre.x, fy = l.a.y - centre.y;
  const float a = dx * dx + dy * dy;
  const float b = 2.0f * (fx * dx + fy * dy);
  const float c = fx * fx + fy * fy - r * r;
  const float d = root(b * b - 4.0f * a * c);
  const float t1 = (-b + d) / (2.0f * a), t2 = (-b - d) / (2.0f * a);
  return nearer({l.a.x + t1 * dx, l.a.y + t1 * dy}, {l.a.x + t2 * dx, l.a.y + t2 * dy}, near);
}

Pt circle_circle(Pt c1, float r1, Pt c2, float r2, Pt target, float r1_plain) {
  if (c1.x == c2.x && c1.y == c2.y) return radial(target, c1, r1_plain, r1);
  if (c1.x == c2.x) {
    // 2Y² - 2(J1 + J2)Y + J1² + J2² - R1'² - R2'² = 0
    const float b = -2.0f * (c1.y + c2.y);
    const float c = c1.y * c1.y + c2.y * c2.y - r1 * r1 - r2 * r2;
    const float d = root(b * b - 8.0f * c);
    const float lo = (-b - d) / 4.0f, hi = (-b + d) / 4.0f;
    return {c1.x, r1 > r2 ? lo : hi};
  }
  if (c1.y == c2.y) {
    const float b = -2.0f * (c1.x + c2.x);
    const float c = c1.x * c1.x + c2.x * c2.x - r1 * r1 - r2 * r2;
    const float d = root(b * b - 8.0f * c);
    const float lo = (-b - d) / 4.0f, hi = (-b + d) / 4.0f;
    return {r1 > r2 ? hi : lo, c1.y};
  }
  const float dx = c2.x - c1.x, dy = c2.y - c1.y;
  const float dd = std::sqrt(dx * dx + dy * dy);
  const float a = (r1 * r1 - r2 * r2 + dd * dd) / (2.0f * dd);
  const float h = root(r1 * r1 - a * a);
  const float mx = c1.x + a * dx / dd, my = c1.y + a * dy / dd;
  return nearer({mx + h * dy / dd, my - h * dx / dd}, {mx - h * dy / dd, my + h * dx / dd},
                target);
}

}  // namespace

void offset_point(float start_x, float start_y, float& target_x, float& target_y,
                  float next_x, float next_y, float next_i, float next_j,
                  std::int16_t motion, std::int16_t next_motion) {
  const float k = ctl.kerf_value / 2.0f + ctl.block_values.kerf_d;
  const std::int16_t side = ctl.modal.kerf_side;
  const Pt start{start_x, start_y}, target{target_x, target_y}, next{next_x, next_y};
  const Pt centre{ctl.targets.i, ctl.targets.j}, next_centre{next_i, next_j};
  const float r_next = std::sqrt(dist2(next, next_centre));
  const float r_cur = std::sqrt(dist2(target, centre));
  Pt p = target;
  if (motion == 41 || motion == 42) {
    if (next_motion == 1)
      p = shifted_line(target, next, k, side).a;
    else if (is_arc(next_motion))
      p = radial(target, next_centre, r_next, shifted_radius(r_next, k, next_motion, side));
  } else if (is_line(motion)) {
    const Line cur = shifted_line(start, target, k, side);
    if (is_line(next_motion))
      p = line_line(cur, shifted_line(target, next, k, side), target);
    else if (is_arc(next_motion))
      p = line_circle(cur, next_centre, shifted_radius(r_next, k, next_motion, side), target,
                      cur.b);
    else if (next_motion == 40)
      p = cur.b;
  } else if (is_arc(motion)) {
    const float r1 = shifted_radius(r_cur, k, motion, side);
    if (is_line(next_motion))
      p = line_circle(shifted_line(target, next, k, side), centre, r1, target, target);
    else if (is_arc(next_motion))
      p = circle_circle(centre, r1, next_centre, shifted_radius(r_next, k, next_motion, side),
                        target, r_cur);
    else if (next_motion == 40)
      p = radial(target, centre, r_cur, r1);
  }
  target_x = p.x;
  target_y = p.y;
}

}  // namespace cutcnc
