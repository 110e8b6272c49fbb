// The cycles of one block: turning (G71 straight or taper, G72 and G73
// along an arc), facing (G81, G82, G83), threading (G33) and peck drilling
// (G34).  Every move goes through the motion layer with trace; a move that
// is stopped ends the cycle with its stop code.
#include <cmath>
#include <string>

#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

bool refuse(std::string_view message) {
  show_message(message);
  ctl.stop_code = 5;
  return true;
}

// The dwell between pecks, up to a day: Esc stops it as it stops a move of
// the cycle (the pause dialog); false when the cycle ends there.
bool dwell(float seconds) {
  if (!cnc::dwell_until_esc(seconds)) return true;
  ctl.stop_code = 2;
  if (ctl.flags.in_cycle) pause_dialog();
  return ctl.stop_code == 0;
}

bool no_spindle() {
  return ctl.spindle.s == 0 && !ctl.flags.drawing &&
         refuse("Шпиндель не вращатся или S=0"_cp);
}

// A straight move by (dx, dz) mm at `feed`; false when it was stopped.
bool move_by(float dx, float dz, std::int16_t feed) {
  MoveRequest& m = ctl.move;
  m.dx = std::fabs(dx);
  m.dir_x = dx < 0 ? 1 : 0;
  m.dz = std::fabs(dz);
  m.dir_z = dz < 0 ? 1 : 0;
  ctl.feed.current = feed;
  move_straight(kPlotTrace);
  show_deviation_line();
  return ctl.stop_code == 0;
}

// A straight move to (x, z) mm, landing on their counts.
bool move_to(float x, float z, std::int16_t feed) {
  set_move_to_counts(counts(x), counts(z));
  ctl.feed.current = feed;
  move_straight(kPlotTrace);
  show_deviation_line();
  return ctl.stop_code == 0;
}

// The arc of `direction` about (ic, kc) to (x, z) mm.
bool arc_to(float x, float z, float ic, float kc, std::int16_t direction, std::int16_t feed) {
  set_move_to_counts(counts(x), counts(z));
  ctl.move.ci = ic;
  ctl.move.ck = kc;
  ctl.feed.current = feed;
  const std::int16_t motion = ctl.modal.motion;
  ctl.modal.motion = direction;
  move_arc_in(direction);
  ctl.modal.motion = motion;
  show_deviation_line();
  return ctl.stop_code == 0;
}

// The words of a turning or facing block and the checks they share.
struct Profile {
  float x = 0, i = 0, z = 0, k = 0, a = 0, d = 0, r = 0;
  std::int16_t sz = 0;  // 1: the profile runs towards minus Z
  float z0 = 0;
  std::int16_t cut = 0, fmax = 0;
};

// A profile radius I or passes that reach beyond the counters' range (a
// negative allowance A of no machine, which would also make passes without
// end) refuse the block; true when refused.
bool refuse_beyond_counters(double mm) {
  return !cnc::fits_counts(mm, 250.0) && refuse("Ошибка задания кадра!"_cp);
}

bool prepare(Profile& p, bool facing) {
  const MoveRequest& m = ctl.move;
  const CycleParameters& c = ctl.cycle;
  p.x = m.dx;
  p.z = m.dz;
  p.sz = m.dir_z;
  p.i = std::fabs(m.ci);
  p.k = std::fabs(m.ck);
  p.a = c.a;
  p.d = float(c.w);
  p.r = c.r;
  p.cut = ctl.feed.programmed;
  p.fmax = ctl.constants.fmax;
  if (no_spindle()) return false;
  if (p.cut == 0 && !ctl.flags.drawing && refuse("Не задана подача!"_cp)) return false;
  if (facing && p.z == 0 && refuse("Не заданa длина Z!"_cp)) return false;
  // A negative depth of cut and a straight part longer than the profile
  // cannot be cut either.
  if ((p.d <= 0 || p.k > p.z) && refuse("Не задана глубина реза под W!"_cp)) return false;
  if (p.x == 0 && refuse("Не задан радиус под Х!"_cp)) return false;
  if (!move_to(p.x, z_mm(), p.fmax)) return false;
  p.z0 = z_mm();
  if (p.i == p.x && refuse("Неверно заданы радиусы I=X !"_cp)) return false;
  if (refuse_beyond_counters(p.i)) return false;
  return true;
}

float signed_z(const Profile& p, float length) { return p.sz ? -length : length; }

// The centre of the profile arc from (i, z0 +- k) to (x, z0 +- z).
void profile_centre(const Profile& p, std::int16_t direction, float& ic, float& kc) {
  ic = p.i;
  kc = p.z0 + signed_z(p, p.k);
  float ex = p.x, ez = p.z0 + signed_z(p, p.z), r = p.r;
  arc_center(ic, kc, ex, ez, r, direction);
}

float root(float r, float t) {
  const float q = r * r - t * t;
  return q > 0 ? std::sqrt(q) : 0.0f;
}

}  // namespace

void turning_cycle() {
  Profile p;
  const std::int16_t code = ctl.modal.motion;
  if (!prepare(p, false)) return;
  const float s = p.i < p.x ? 1.0f : -1.0f;  // infeed towards minus X when outside
  const float g = std::fabs(p.x - p.i);
  if (refuse_beyond_counters(double(p.x) - s * (double(g) - p.a))) return;
  const std::int32_t n = plat::clng(std::floor((g - p.a) / p.d));
  const float v = g - p.a - float(n) * p.d;
  float ic = 0, kc = 0;
  if (code != 71) profile_centre(p, code == 72 ? 2 : 3, ic, kc);
  // The signed cut along Z at radius r.
  const auto cut_length = [&](float r) -> float {
    if (code == 71)
      return signed_z(p, p.x == p.i ? p.k : (r - p.i) * (p.z - p.k) / (p.x - p.i) + p.k);
    const float w = root(p.r, r - ic);
    return kc + (code == 72 ? s : -s) * w - p.z0;
  };
  const auto pass = [&](float step, float r) {
    const float lz = cut_length(r);
    return move_by(-s * step, 0, p.cut) && move_by(0, lz, p.cut) &&
           move_by(s * step, 0, p.cut) && move_by(0, -lz, p.fmax) &&
           move_by(-s * step, 0, p.cut);
  };
  for (std::int32_t j = 1; j <= n; ++j)
    if (!pass(p.d, p.x - s * float(j) * p.d)) return;
  if (v > 0 && p.a > 0 && !pass(v, p.x - s * (float(n) * p.d + v))) return;
  // Finishing along the profile, back to the start point.
  if (!move_to(p.i, z_mm(), p.cut)) return;
  if (!move_by(0, signed_z(p, p.k), p.cut)) return;
  const float ex = p.x, ez = p.z0 + signed_z(p, p.z);
  if (code == 71 ? !move_to(ex, ez, p.cut) : !arc_to(ex, ez, ic, kc, code == 72 ? 2 : 3, p.cut))
    return;
  if (!move_to(p.x, p.z0, p.fmax)) return;
  ctl.feed.current = ctl.feed.programmed;
}

void facing_cycle() {
  Profile p;
  const std::int16_t code = ctl.modal.motion;
  if (!prepare(p, true)) return;
  const float across = p.i < p.x ? -1.0f : 1.0f;
  const float sp = p.sz ? -1.0f : 1.0f;
  const bool whole = p.k == p.z;
  const float span = whole ? p.k - p.a : p.k;
  const double travel = double(p.k > 0 ? span : 0.0f) + (p.z > p.k ? double(p.z) - p.k - p.a : 0.0);
  if (refuse_beyond_counters(double(p.z0) + (p.sz ? -travel : travel))) return;
  const auto pass = [&](float step, float c) {
    const float w = signed_z(p, step);
    return move_by(0, w, p.cut) && move_by(across * c, 0, p.cut) &&
           move_by(0, -w, p.cut) && move_by(-across * c, 0, p.fmax) &&
           move_by(0, w, p.cut);
  };
  if (p.k > 0) {
    const std::int32_t m = plat::clng(std::floor(span / p.d));
    const float u = span - float(m) * p.d;
    const float c = std::fabs(p.x - p.i);
    for (std::int32_t j = 1; j <= m; ++j)
      if (!pass(p.d, c)) return;
    if (!whole && u > 0 && !pass(u, c)) return;
    if (whole && u > 0 && p.a > 0 && !pass(u, c)) return;
  }
  float ic = 0, kc = 0;
  const std::int16_t arc_dir = code == 82 ? 3 : 2;
  if (p.z > p.k) {
    const std::int32_t n = plat::clng(std::floor((p.z - p.k - p.a) / p.d));
    const float v = p.z - p.k - p.a - float(n) * p.d;
    const float e = (p.x - p.i) / (p.z - p.k);
    if (code != 81) profile_centre(p, arc_dir, ic, kc);
    const auto cut_at = [&](float zj) -> float {
      if (code == 81) return std::fabs((p.z - zj) * e);
      const float w = root(p.r, p.z0 + signed_z(p, zj) - kc);
      return std::fabs(ic + (code == 82 ? sp : -sp) * w - p.x);
    };
    for (std::int32_t j = 1; j <= n; ++j)
      if (!pass(p.d, cut_at(p.k + float(j) * p.d))) return;
    if (v > 0 && p.a > 0 && !pass(v, cut_at(p.k + float(n) * p.d + v))) return;
  }
  // Finishing along the profile, back to the start point.
  if (!move_to(p.x, p.z0 + signed_z(p, p.z), p.cut)) return;
  const float ex = p.i, ez = p.z0 + signed_z(p, p.k);
  if (code == 81 ? !move_to(ex, ez, p.cut)
                 : !arc_to(ex, ez, ic, kc, code == 82 ? 2 : 3, p.cut))
    return;
  if (!move_to(p.i, p.z0, p.cut)) return;
  if (!move_to(p.x, p.z0, p.fmax)) return;
  ctl.feed.current = ctl.feed.programmed;
}

void threading_cycle() {
  const MoveRequest& m = ctl.move;
  const CycleParameters& c = ctl.cycle;
  const float z = m.dz;
  const std::int16_t sz = m.dir_z;
  const float u = c.u;
  const float h = std::fabs(c.w_real);
  const float pitch = std::fabs(m.ck);
  if (no_spindle()) return;
  if (z == 0 && refuse("Не задана длина резьбы!"_cp)) return;
  if (u == 0 && refuse("Не задана глубина!"_cp)) return;
  if (h == 0 && refuse("Не задана глубина реза!"_cp)) return;
  if (pitch == 0 && refuse("Не задан шаг резьбы!"_cp)) return;

  const float x_start = x_mm();
  const float end_r = m.dx == 0 ? x_start : m.dx;
  const float g = end_r - x_start;
  const float phi = std::sin(std::fabs(g) / z);
  const float zt = std::cos(phi) * z;
  // One pitch per spindle revolution.
  std::int16_t ft = plat::cint(double(ctl.spindle.s) * double(pitch));
  if (ft > ctl.constants.fmax) ft = ctl.constants.fmax;
  text_at(4, 48, plat::format_picture("#####", ft));
  const float alpha = (c.a == 0 ? 30.0f : std::fabs(c.a) / 2.0f) * 3.14159f / 180.0f;
  const float t = std::tan(alpha);
  const float in = u >= 0 ? -1.0f : 1.0f;  // infeed direction in X
  const float dz = sz ? -1.0f : 1.0f;
  const float gx = g;  // towards the end radius
  const std::int16_t fmax = ctl.constants.fmax;
  int full = 0;
  for (std::int32_t j = 1; full < 2; ++j) {
    float hj = h * std::sqrt(float(j));
    // Passes beyond a bound no thread needs go to the full depth.
    if (hj >= std::fabs(u) || j > 10000) {
      hj = std::fabs(u);
      ++full;
    }
    if (!move_by(in * hj, dz * t * hj, ft)) return;
    if (!move_by(gx, dz * zt, ft)) return;
    if (!move_by(-in * (hj + 1.0f), 0, ft)) return;
    if (!move_by(-gx, -dz * (zt + t * hj), fmax)) return;
    if (!move_by(in * 1.0f, 0, ft)) return;
  }
  ctl.feed.current = ctl.feed.programmed;
  show_feed();
}

void drilling_cycle() {
  const MoveRequest& m = ctl.move;
  const float depth = m.dz;
  if (no_spindle()) return;
  if (depth == 0 && refuse("Не заданнa глубина!"_cp)) return;
  const float u = std::fabs(ctl.cycle.u);
  const float q = (u == 0 || u > depth) ? depth : u;
  const std::int32_t n = plat::clng(std::floor(depth / q));
  const float rest = depth - float(n) * q;
  const std::int16_t f = ctl.feed.current, fmax = ctl.constants.fmax;
  for (std::int32_t j = 1;; ++j) {
    const bool last = j > n;
    if (!move_by(0, -(last ? rest : q), f)) return;
    const float drilled = last ? float(j - 1) * q + rest : float(j) * q;
    if (!move_by(0, drilled, fmax)) return;
    if (last) break;
    if (ctl.cycle.p > 0 && !dwell(ctl.cycle.p)) return;
    if (!move_by(0, -(float(j) * q - 1.0f), fmax)) return;
    if (!move_by(0, -1.0f, f)) return;
  }
  ctl.feed.current = f;
}

}  // namespace lathecnc
