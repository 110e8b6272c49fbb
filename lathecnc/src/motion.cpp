// The motion layer: straight moves cut into time slices of the tick that
// step the two counters with a carried fraction, arcs made of chords, the
// whole-move step of the drawing mode, the move to the tool-change place
// and the stop test of every slice.  A slice waits one tick (real time in
// the window, virtual time headless).
#include <cmath>

#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

constexpr float kTolerance = 0.01f;  // chord sagitta, mm
constexpr float kPi = 3.14159f;
// An arc of more chords than this (a radius no machine has) is made as the
// straight move to its end.
constexpr float kMostChords = 2.0e6f;

using cnc::add_counts;

// One axis of a sliced move, local to the move: a pause dialog or a jog
// inside it moves with state of its own.
struct Axis {
  std::int32_t to_go = 0;
  float step = 0;
  float carry = 0;
  std::int16_t dir = 0;

  std::int32_t slice() {
    std::int32_t k = 0;
    if (to_go > 0) {
      carry += step;
      const float whole = std::floor(carry);
      k = plat::clng(whole);
      carry -= whole;
      to_go -= k;
      if (to_go < 0) {
        k += to_go;
        to_go = 0;
      }
    } else {
      k = plat::clng(std::trunc(carry));
      carry = 0;
    }
    return dir == 1 ? -k : k;
  }
  bool more() const { return to_go > 0 || carry > 0; }
};

}  // namespace

bool is_cycle_code(std::int16_t m) {
  return m == 33 || m == 34 || m == 71 || m == 72 || m == 73 || m == 81 || m == 82 || m == 83;
}

void check_stop_key(std::int16_t mode) {
  ctl.stop_code = 0;
  switch (mode) {
    case kPlotJog:
      if (cnc::jog_key_released()) ctl.stop_code = 2;
      break;
    case kPlotTrace:
    case kPlotRapid: {
      const std::string k = cnc::read_key();
      if (k.size() == 1 && k[0] == cnc::kEsc) ctl.stop_code = 2;
      break;
    }
    default:
      break;
  }
}

void move_linear(std::int16_t mode) {
  const MoveRequest& m = ctl.move;
  const std::int16_t feed = ctl.feed.current;
  Axis ax, az;
  ax.dir = m.dir_x;
  az.dir = m.dir_z;
  const float length = std::sqrt(m.dx * m.dx + m.dz * m.dz);
  if (length >= 0.001f && feed > 0) {
    ax.to_go = plat::clng(250.0f * m.dx);
    az.to_go = plat::clng(250.0f * m.dz);
    const float t = length / float(feed) * 60000.0f;
    std::int32_t n = t < 6.0f ? 1 : plat::clng(t / 6.0f);
    if (n < 1) n = 1;
    ax.step = float(ax.to_go) / float(n);
    az.step = float(az.to_go) / float(n);
  }
  if (m.dx > 0 && ctl.spindle.css && ctl.spindle.s > 0) {
    std::int16_t channel = 2;
    read_position_counter(channel);
    ctl.spindle.change_dir = channel >= 0 ? 1 : 0;
  }
  const bool in_cycle = ctl.flags.in_cycle != 0;
  do {
    plat::sleep_ms(ctl.constants.tick_ms);
    const std::int32_t sx = ax.slice(), sz = az.slice();
    if (sx != 0) ctl.counters.x = add_counts(ctl.counters.x, sx);
    if (sz != 0) ctl.counters.z = add_counts(ctl.counters.z, sz);
    plot_tool_path(mode);
    check_stop_key(mode);
    if (ctl.stop_code != 0 && in_cycle && mode != kPlotJog) pause_dialog();
    if (ctl.stop_code != 0) return;
  } while (ax.more() || az.more());
}

void move_instant(std::int16_t mode) {
  const MoveRequest& m = ctl.move;
  const double x = double(plat::clng(m.dx * 250.0f)), z = double(plat::clng(m.dz * 250.0f));
  ctl.counters.x = add_counts(ctl.counters.x, m.dir_x ? -x : x);
  ctl.counters.z = add_counts(ctl.counters.z, m.dir_z ? -z : z);
  plot_tool_path(mode == kPlotRapid ? kPlotRapid : kPlotTrace);
}

void move_straight(std::int16_t mode) {
  if (ctl.flags.drawing)
    move_instant(mode);
  else
    move_linear(mode);
  if (ctl.move_observer) ctl.move_observer();
}

void set_move_to_counts(std::int32_t x, std::int32_t z) {
  MoveRequest& m = ctl.move;
  const double dx = double(x) - double(ctl.counters.x);
  const double dz = double(z) - double(ctl.counters.z);
  m.dir_x = dx < 0 ? 1 : 0;
  m.dir_z = dz < 0 ? 1 : 0;
  m.dx = float(std::fabs(dx) / 250.0);
  m.dz = float(std::fabs(dz) / 250.0);
}

void move_arc() { move_arc_in(ctl.modal.motion); }

void move_arc_in(std::int16_t direction) {
  MoveRequest& m = ctl.move;
  const float x0 = x_mm(), z0 = z_mm();
  const float xc = m.ci, zc = m.ck;
  const float x1 = x0 + (m.dir_x ? -m.dx : m.dx);
  const float z1 = z0 + (m.dir_z ? -m.dz : m.dz);
  // The end on its counts: the last straight move lands there exactly.
  const std::int32_t end_x = add_counts(ctl.counters.x, double((m.dir_x ? -m.dx : m.dx) * 250.0f));
  const std::int32_t end_z = add_counts(ctl.counters.z, double((m.dir_z ? -m.dz : m.dz) * 250.0f));
  const auto finish = [&] {
    set_move_to_counts(end_x, end_z);
    move_straight(kPlotTrace);
  };

  const float start_r = std::hypot(x0 - xc, z0 - zc);
  // A centre on the start point (R written before the axis words) gives no
  // circle to follow: the straight move to the end.
  if (!(start_r >= kTolerance) || !std::isfinite(start_r) || (direction != 2 && direction != 3)) {
    finish();
    return;
  }
  const float r = start_r;
  const float chord = 2.0f * std::sqrt(std::fmax(0.0f, 2.0f * r * kTolerance - kTolerance * kTolerance));
  const float d = std::hypot(x1 - x0, z1 - z0);
  float e = d / (2.0f * r);
  if (e > 1.0f) e = 1.0f;
  const float arc = e >= 1.0f ? kPi * r : 2.0f * r * std::atan(e / std::sqrt(1.0f - e * e));
  if (!(chord > 0) || !std::isfinite(arc) || arc / chord > kMostChords) {
    finish();
    return;
  }
  float x = x0, z = z0, s = 0;
  for (;;) {
    const float ux = x - xc, uz = z - zc;
    const float rho = std::hypot(ux, uz);
    const float q = rho > 0 ? chord / (2.0f * rho) : 1.0f;
    float delta = q >= 1.0f ? kPi : 2.0f * std::asin(q);
    if (direction == 2) delta = -delta;
    const float phi = std::atan2(uz, ux) + delta;
    const float nx = xc + rho * std::cos(phi), nz = zc + rho * std::sin(phi);
    const float bx = nx - x, bz = nz - z;
    m.dx = std::fabs(bx);
    m.dir_x = bx < 0 ? 1 : 0;
    m.dz = std::fabs(bz);
    m.dir_z = bz < 0 ? 1 : 0;
    move_straight(kPlotTrace);
    if (ctl.stop_code != 0) return;
    x = nx;
    z = nz;
    const float b = std::hypot(bx, bz);
    const float a = (8.0f * std::sqrt((b / 2.0f) * (b / 2.0f) + kTolerance * kTolerance) - b) / 3.0f;
    s += a;
    if (s + a >= arc - 10.0f * kTolerance) break;
  }
  finish();
}

void move_to_tool_change_place() {
  const ToolTable& t = ctl.tools;
  const int n = (t.tool >= 0 && t.tool <= kTools) ? t.tool : 0;
  MoveRequest& m = ctl.move;
  ctl.feed.current = ctl.constants.fmax;
  const std::int16_t mode = ctl.flags.drawing ? kPlotRapid : kPlotToolChange;

  set_move_to_counts(ctl.counters.x, counts(t.z[n] + ctl.change_place.z));
  m.dx = 0;
  move_straight(mode);
  set_move_to_counts(counts(t.x[n] + ctl.change_place.x), ctl.counters.z);
  m.dz = 0;
  move_straight(mode);
  m.dx = m.dz = 0;
  ctl.feed.current = ctl.feed.programmed;
}

}  // namespace lathecnc
