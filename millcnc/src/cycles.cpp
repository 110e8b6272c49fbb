// The canned cycles: drilling and boring G81 to G89 (G80 off), the circular
// boss G64 / G65, the circular pocket G62 / G63 and the hole circle G74,
// each made of the machine's straight and circular moves.  A cycle runs at
// the tool's position with the words the interpreter left in
// ctl.cycle; the block's own move is in ctl.move as the run loop prepared
// it.  Every move is followed by a look at the stop code, and a stopped
// move ends the cycle at once.
#include <cmath>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

constexpr float kPi = 3.14159f;
// Holes on a circle: one per whole degree at the most.
constexpr float kMostHoles = 360.0f;
// Passes of the boss and pocket cycles.
constexpr float kMostPasses = 32767.0f;
// Whole millimetres of the R plane that the peck arithmetic works with.
constexpr float kMostMm = 32767.0f;
// Clearance above the last depth to which a peck drill comes back rapidly.
constexpr float kPeckClearance = 3.0f;

enum class Speed { Rapid, Feed, InForce };

bool stopped() { return ctl.stop_code != 0; }

void set_axis(float d, float& dist, std::int16_t& dir) {
  dist = std::fabs(d);
  dir = d < 0 ? 1 : 0;
}

void set_speed(Speed s) {
  if (s == Speed::Rapid)
    ctl.feed.current = ctl.constants.fmax;
  else if (s == Speed::Feed)
    ctl.feed.current = ctl.feed.programmed;
}

// A straight move by the signed distances, drawn (mode 5) or quiet
// (mode 50: not drawn, no key tested); instant in drawing mode.
void cycle_move(float dx, float dy, float dz, Speed s, bool quiet = false) {
  MoveRequest& m = ctl.move;
  set_axis(dx, m.dx, m.dir_x);
  set_axis(dy, m.dy, m.dir_y);
  set_axis(dz, m.dz, m.dir_z);
  set_speed(s);
  if (ctl.flags.drawing)
    move_instant();
  else
    move_linear(quiet ? kMoveQuiet : kMoveNormal);
}

// A half circle in the XY plane about (ci, cj) to the point `dx` away in X,
// at the programmed feed.
void half_circle(float dx, std::int16_t direction, float ci, float cj) {
  MoveRequest& m = ctl.move;
  set_axis(dx, m.dx, m.dir_x);
  m.dy = m.dz = 0;
  m.dir_y = m.dir_z = 0;
  m.centre_i = ci;
  m.centre_j = cj;
  set_speed(Speed::Feed);
  // The circles lie in XY whatever plane the program has chosen.
  const std::int16_t plane = ctl.modal.plane;
  ctl.modal.plane = 0;
  move_arc(direction);
  ctl.modal.plane = plane;
}

// Two half circles about (ci, cj) from the point at `radius` on +X to the
// point opposite and back.
bool full_circle(float radius, std::int16_t direction, float ci, float cj) {
  half_circle(-2 * radius, direction, ci, cj);
  if (stopped()) return false;
  half_circle(2 * radius, direction, ci, cj);
  return !stopped();
}

void faulty_words() {
  show_message("Ошибка задания кадра!"_cp);
  ctl.stop_code = 1;
}

// Circles (or holes) about (ci, cj) mm at `radius` that the 32-bit
// counters can hold.
bool circles_fit(float ci, float cj, float radius) {
  const MachineConstants& k = ctl.constants;
  const double r = std::fabs(double(radius));
  return cnc::fits_counts(std::fabs(double(ci)) + r, k.counts_per_mm_x) &&
         cnc::fits_counts(std::fabs(double(cj)) + r, k.counts_per_mm_y);
}

// The block's signed Z distance.
float block_z() { return ctl.move.dir_z == 1 ? -ctl.move.dz : ctl.move.dz; }

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

std::int16_t arc_code(std::int16_t code, std::int16_t clockwise_code) {
  return code == clockwise_code ? 2 : 3;
}

// The pecks of one hole: number and whole-millimetre depth of each.
void pecks(std::int16_t code, float r_plane, std::int32_t& n, std::int16_t& peck) {
  CycleParameters& p = ctl.cycle;
  p.v = std::fabs(p.v);
  const float depth = float(ctl.drilling.bottom) - r_plane;
  n = 1;
  peck = plat::cint(depth);
  if (p.v > 0 && (code == 83 || code == 88)) {
    const std::int32_t total = plat::clng(std::fabs(depth));
    const std::int32_t count = plat::idiv(total, plat::clng(p.v));
    if (count > 0) {
      n = count;
      peck = plat::cint(depth / float(count));
    }
  }
}

void drill_hole(std::int16_t code) {
  MoveRequest& m = ctl.move;
  // To the hole in X and Y.
  if (m.dx != 0 || m.dy != 0) {
    m.dz = 0;
    if (ctl.flags.drawing)
      move_instant();
    else
      move_linear(kMoveNormal);
    if (stopped()) return;
    m.dx = m.dy = 0;
  }
  const float r_plane = clamp(ctl.cycle.r, -kMostMm, kMostMm);
  std::int32_t n = 1;
  std::int16_t peck = 0;
  pecks(code, r_plane, n, peck);

  cycle_move(0, 0, plat::cint(r_plane - counter_mm_z()), Speed::Rapid, true);
  if (stopped()) return;
  const bool retract_at_feed = code == 84 || code == 85 || code == 89;
  const float sign = peck < 0 ? -1.0f : 1.0f;
  for (std::int32_t i = 1;; ++i) {
    cycle_move(0, 0, peck, Speed::Feed);
    if (stopped() || code == 87) return;
    if (code == 88 && i < n) continue;
    const float down = std::fabs(float(peck) * float(i));
    cycle_move(0, 0, -sign * down, retract_at_feed ? Speed::Feed : Speed::Rapid);
    if (stopped()) return;
    if (i >= n) {
      cycle_move(0, 0, ctl.cycle.q - counter_mm_z(), Speed::Rapid, true);
      return;
    }
    cycle_move(0, 0, sign * (down - kPeckClearance), Speed::Rapid, true);
    if (stopped()) return;
    cycle_move(0, 0, sign * kPeckClearance, Speed::Feed, true);
    if (stopped()) return;
  }
}

}  // namespace

void drilling_cycle(std::int16_t& code) {
  DrillingState& d = ctl.drilling;
  if (code == 80) {
    d.active = 0;
    return;
  }
  if (ctl.move.dz > 0) {
    d.bottom = plat::cint(ctl.targets.z);
    d.active = 1;
  }
  if (!d.active) return;  // no depth yet: the block does not move
  drill_hole(code);
  if (!stopped()) plot_tool_path(kPlotDrill);
  targets_from_counters();
}

void circular_boss_cycle(std::int16_t& code) {
  CycleParameters& p = ctl.cycle;
  if (p.a < 1) p.a = 1;
  p.a = clamp(p.a, 1, kMostPasses);
  if (p.u < p.o || p.b <= 1) {
    faulty_words();
    return;
  }
  const std::int16_t direction = arc_code(code, 64);
  const float z = block_z();
  const float ci = counter_mm_x(), cj = counter_mm_y();
  const float step = (p.u - p.o) / p.a;
  const float r0 = p.u + p.b;
  if (!circles_fit(ci, cj, r0)) {
    faulty_words();
    return;
  }
  const auto body = [&] {
    cycle_move(r0, 0, 0, Speed::Rapid);
    if (stopped()) return;
    if (z != 0) {
      cycle_move(0, 0, z, Speed::Rapid);
      if (stopped()) return;
    }
    std::int32_t k = 1;
    for (; float(k) <= p.a; ++k) {
      cycle_move(-step, 0, 0, Speed::Feed);
      if (stopped() || !full_circle(r0 - float(k) * step, direction, ci, cj)) return;
    }
    cycle_move(float(k - 1) * step, 0, 0, Speed::Feed);
    if (stopped()) return;
    if (z != 0) {
      cycle_move(0, 0, -z, Speed::Rapid);
      if (stopped()) return;
    }
    cycle_move(ci - counter_mm_x(), cj - counter_mm_y(), 0, Speed::InForce);
    set_speed(Speed::Feed);
  };
  body();
  targets_from_counters();
}

void circular_pocket_cycle(std::int16_t& code) {
  CycleParameters& p = ctl.cycle;
  if (p.a < 1) p.a = 1;
  p.a = clamp(p.a, 1, kMostPasses);
  if (p.u < p.o || p.b <= 1 || p.o < p.b) {
    faulty_words();
    return;
  }
  const std::int16_t direction = arc_code(code, 62);
  const float z = block_z();
  const float ci = counter_mm_x(), cj = counter_mm_y();
  if (!circles_fit(ci, cj, p.u - p.b)) {
    faulty_words();
    return;
  }
  const float step = (p.u - p.o) / p.a;
  const auto body = [&] {
    if (z != 0) {
      cycle_move(0, 0, z, Speed::Rapid);
      if (stopped()) return;
    }
    cycle_move(p.o - p.b, 0, 0, Speed::Rapid);
    if (stopped()) return;
    for (std::int32_t k = 1; float(k) <= p.a; ++k) {
      cycle_move(step, 0, 0, Speed::Feed);
      if (stopped() || !full_circle(p.o - p.b + float(k) * step, direction, ci, cj)) return;
    }
    cycle_move(ci - counter_mm_x(), cj - counter_mm_y(), 0, Speed::Rapid);
    if (stopped()) return;
    if (z != 0) {
      cycle_move(0, 0, -z, Speed::Rapid);
      if (stopped()) return;
    }
    set_speed(Speed::Feed);
  };
  body();
  targets_from_counters();
}

void drill_circle_cycle() {
  CycleParameters& p = ctl.cycle;
  p.a = clamp(p.a, 1, kMostHoles);  // also A below 1, as A 0 is
  const std::int16_t step = plat::cint(360.0f / p.a);
  p.u = std::fabs(p.u);
  if (!circles_fit(counter_mm_x(), counter_mm_y(), p.u)) {
    faulty_words();
    return;
  }
  const PositionCounters centre = ctl.counters;
  const float z = float(plat::cint(block_z()));
  std::int16_t code = 88;
  const auto body = [&] {
    set_speed(Speed::Rapid);
    move_polar(p.u, p.b);
    if (stopped()) return;
    MoveRequest& m = ctl.move;
    m.dx = m.dy = 0;
    set_axis(z, m.dz, m.dir_z);
    drilling_cycle(code);
    if (stopped()) return;
    for (std::int32_t i = 1; i == 1 || float(i) <= p.a - 1; ++i) {
      const float from = plat::cint(float(step) * float(i - 1) + p.b) * kPi / 180.0f;
      const float to = plat::cint(float(step) * float(i) + p.b) * kPi / 180.0f;
      cycle_move(p.u * (std::cos(to) - std::cos(from)), p.u * (std::sin(to) - std::sin(from)), 0,
                 Speed::Rapid);
      if (stopped()) return;
      m.dx = m.dy = m.dz = 0;
      drilling_cycle(code);
      if (stopped()) return;
    }
    const MachineConstants& k = ctl.constants;
    cycle_move(float(double(centre.x) - ctl.counters.x) / k.counts_per_mm_x,
               float(double(centre.y) - ctl.counters.y) / k.counts_per_mm_y, 0, Speed::Rapid);
    if (stopped()) return;
    set_speed(Speed::Feed);
  };
  body();
  targets_from_counters();
}

}  // namespace millcnc
