// The simulated motion: straight moves cut into time slices that step the
// position counters with a carried fraction, arcs made of short chords, the
// instant moves of the drawing mode, the polar move, and the stop test that
// every slice makes.  Slices are not paced in real time, except while a jog
// key is held, so that letting go of the key stops the move where it was.
#include <array>
#include <cmath>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

constexpr float kPi = 3.14159f;
// Sagitta of an arc chord, mm.
constexpr float kSagitta = 0.01f;

using cnc::add_counts;

// One axis of a straight move while it is sliced.
struct Slicer {
  std::int32_t to_go = 0;  // counts still to move
  float step = 0;          // counts per slice
  float fraction = 0;      // carried part of a count
};

// The counts this slice moves on one axis; the last planned slice takes
// what is left, so every axis ends exactly on its count.
std::int32_t slice_counts(Slicer& s, bool last_slice) {
  if (s.to_go <= 0) {
    s.fraction = 0;
    return 0;
  }
  std::int32_t k;
  if (last_slice) {
    k = s.to_go;
    s.fraction = 0;
  } else {
    const float t = s.step + s.fraction;
    const float whole = std::floor(t);
    k = plat::clng(whole);
    s.fraction = t - whole;
  }
  s.to_go -= k;
  if (s.to_go < 0) {
    k += s.to_go;  // the overshoot is not moved
    s.to_go = 0;
  }
  return k;
}

void step_counter(std::int32_t& counter, std::int16_t dir, std::int32_t k) {
  if (k != 0) counter = add_counts(counter, dir == 1 ? -double(k) : double(k));
}

// One axis of an arc in the plane in force.
struct ArcAxis {
  std::int32_t* counter;
  float counts_per_mm;
  float* dist;
  std::int16_t* dir;

  float mm() const { return float(*counter) / counts_per_mm; }
  float signed_dist() const { return *dir == 1 ? -*dist : *dist; }
  // The count the axis ends on when it travels its whole distance.
  std::int32_t end_count() const {
    return add_counts(*counter, double(signed_dist() * counts_per_mm));
  }
  // Distance and direction of a move to `to` mm.
  void move_to_mm(float to) const {
    const float d = to - mm();
    *dir = d < 0 ? 1 : 0;
    *dist = std::fabs(d);
  }
  // Distance and direction of a move to the count `to`.
  void move_to_count(std::int32_t to) const {
    const double d = double(to) - double(*counter);
    *dir = d < 0 ? 1 : 0;
    *dist = float(std::fabs(d)) / counts_per_mm;
  }
};

// The half angle of a chord of length `chord` on a circle of radius r,
// doubled: a half circle when the chord reaches across.
float chord_angle(float chord, float r) {
  const float q = chord / (2 * r);
  return q >= 1 ? kPi : 2 * std::asin(q);
}

// The counters moved by the whole of ctl.move at once.
void add_whole_move() {
  const MoveRequest& m = ctl.move;
  const MachineConstants& k = ctl.constants;
  const auto apply = [](std::int32_t& counter, float dist, std::int16_t dir, float cpm) {
    const double c = double(dist * cpm);
    counter = add_counts(counter, dir == 1 ? -c : c);
  };
  apply(ctl.counters.x, m.dx, m.dir_x, k.counts_per_mm_x);
  apply(ctl.counters.y, m.dy, m.dir_y, k.counts_per_mm_y);
  apply(ctl.counters.z, m.dz, m.dir_z, k.counts_per_mm_z);
}

// One chord of an arc.  Nothing looks at the screen between the chords of
// an arc in drawing mode (no key is read there), so their read-outs are
// left to the arc's last move.
void chord_step() {
  if (ctl.flags.drawing) {
    add_whole_move();
    plot_views(kPlotPath);
  } else {
    move_linear(kMoveNormal);
  }
}

}  // namespace

void move_straight() {
  if (ctl.flags.drawing)
    move_instant();
  else
    move_linear(kMoveNormal);
}

bool in_canned_cycle(std::int16_t motion) {
  return (motion >= 62 && motion <= 65) || (motion >= 81 && motion <= 89) || motion == 74;
}

void check_stop_key(std::int16_t mode) {
  ctl.stop_code = 0;
  if (mode == kMoveJog) {
    // Release codes of Up, Down, PgUp, PgDn and the left Shift key.
    switch (plat::inp(0x60)) {
      case 0xC8: case 0xD0: case 0xC9: case 0xD1: case 0xAA:
        ctl.stop_code = 2;
        break;
      default:
        break;
    }
  } else if (mode == kMoveNormal) {
    const std::string k = cnc::read_key();
    if (k.size() == 1 && k[0] == cnc::kEsc)
      ctl.stop_code = in_canned_cycle(ctl.modal.motion) ? 10 : 2;
  }
}

void move_linear(std::int16_t mode) {
  MoveRequest& m = ctl.move;
  const MachineConstants& k = ctl.constants;
  m.feed = ctl.feed.current;  // the feed in force
  std::array<Slicer, 3> axis{};
  std::int32_t slices = 1;
  const float length = std::sqrt(m.dx * m.dx + m.dy * m.dy + m.dz * m.dz);
  m.move_time = 0;
  if (length >= 0.001f && m.feed > 0) {
    axis[0].to_go = plat::clng(k.counts_per_mm_x * m.dx);
    axis[1].to_go = plat::clng(k.counts_per_mm_y * m.dy);
    axis[2].to_go = plat::clng(k.counts_per_mm_z * m.dz);
    m.move_time = length / float(m.feed) * 60000.0f;
    const float tick = k.tick_ms > 0 ? float(k.tick_ms) : 1.0f;
    slices = m.move_time < tick ? 1 : plat::clng(m.move_time / tick);
    if (slices < 1) slices = 1;
    for (Slicer& s : axis) s.step = float(s.to_go) / float(slices);
  }
  for (std::int32_t done = 0;;) {
    if (done < slices) ++done;
    const bool last = done >= slices;
    step_counter(ctl.counters.x, m.dir_x, slice_counts(axis[0], last));
    step_counter(ctl.counters.y, m.dir_y, slice_counts(axis[1], last));
    step_counter(ctl.counters.z, m.dir_z, slice_counts(axis[2], last));
    plot_tool_path(mode);
    if (mode == kMoveJog) plat::sleep_ms(k.tick_ms);
    check_stop_key(mode);
    // Esc inside a canned cycle (stop code 10) opens the pause dialog,
    // which goes on with the move (0) or ends the program (1).
    if (ctl.stop_code == 10) pause_dialog();
    if (ctl.stop_code != 0) return;
    bool more = false;
    for (const Slicer& s : axis) more = more || s.to_go > 0 || s.fraction > 0;
    if (!more) return;
  }
}

void move_instant() {
  add_whole_move();
  plot_tool_path(kPlotPath);
}

void move_polar(float length, float angle_deg) {
  MoveRequest& m = ctl.move;
  const float rad = angle_deg * kPi / 180.0f;
  const float x = length * std::cos(rad), y = length * std::sin(rad);
  m.dx = std::fabs(x);
  m.dir_x = x < 0 ? 1 : 0;
  m.dy = std::fabs(y);
  m.dir_y = y < 0 ? 1 : 0;
  m.dz = 0;
  move_straight();
  ctl.targets.x = counter_mm_x();
  ctl.targets.y = counter_mm_y();
}

void move_arc(std::int16_t direction) {
  MoveRequest& m = ctl.move;
  const MachineConstants& k = ctl.constants;
  const ArcAxis ax{&ctl.counters.x, k.counts_per_mm_x, &m.dx, &m.dir_x};
  const ArcAxis ay{&ctl.counters.y, k.counts_per_mm_y, &m.dy, &m.dir_y};
  const ArcAxis az{&ctl.counters.z, k.counts_per_mm_z, &m.dz, &m.dir_z};
  // First axis a (to the right), second axis b (upward), helical axis h.
  ArcAxis a = ax, b = ay, h = az;
  float ca = m.centre_i, cb = m.centre_j;
  if (ctl.modal.plane == 1) {
    b = az;
    h = ay;
    cb = m.centre_k;
  } else if (ctl.modal.plane == 2) {
    a = az;
    h = ax;
    ca = m.centre_k;
  }

  const float a0 = a.mm(), b0 = b.mm();
  const float a1 = a0 + a.signed_dist(), b1 = b0 + b.signed_dist();
  const std::int32_t end_a = a.end_count(), end_b = b.end_count(), end_h = h.end_count();
  const float helical = *h.dist;
  const std::int16_t helical_dir = *h.dir;

  float r = std::hypot(a0 - ca, b0 - cb);
  if (!(r >= kSagitta)) r = kSagitta;
  // The chord whose sagitta is 0.01 mm: 2 * sqrt(r^2 - (r - s)^2), written
  // so that a large radius does not cancel to 0.
  const float chord = 2 * std::sqrt(std::fmax(0.0f, 2 * kSagitta * r - kSagitta * kSagitta));
  const float span = std::hypot(a1 - a0, b1 - b0);
  // An arc about its own start point, or one smaller than a chord, is made
  // by the straight move alone.
  if (chord > 0 && r >= chord && std::isfinite(r) && std::isfinite(span)) {
    const float arc_length = r * chord_angle(span, r);
    const float step_length = r * chord_angle(chord, r);
    float cur_a = a0, cur_b = b0;
    float travelled = 0;
    do {
      const float ua = cur_a - ca, ub = cur_b - cb;
      const float rho = std::sqrt(std::fmax(ua * ua + ub * ub, kSagitta));
      // The point on this circle a chord further on, in the direction of
      // rotation (3 counter-clockwise, 2 clockwise).
      float theta = chord_angle(chord, rho);
      if (direction == 2) theta = -theta;
      const float c = std::cos(theta), s = std::sin(theta);
      const float next_a = ca + ua * c - ub * s;
      const float next_b = cb + ua * s + ub * c;
      a.move_to_mm(next_a);
      b.move_to_mm(next_b);
      *h.dist = arc_length != 0 ? helical * step_length / arc_length : 0;
      *h.dir = helical_dir;
      chord_step();
      if (ctl.stop_code != 0) {
        if (ctl.flags.drawing) plot_tool_path(kPlotReadouts);
        return;
      }
      cur_a = next_a;
      cur_b = next_b;
      const float before = travelled;
      travelled += step_length;
      if (!(travelled > before)) break;  // no progress left in single precision
    } while (travelled + chord < arc_length);
  }
  a.move_to_count(end_a);
  b.move_to_count(end_b);
  h.move_to_count(end_h);
  move_straight();
}

}  // namespace millcnc
