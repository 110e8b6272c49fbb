// Timed motion of the table: a straight move is cut into quanta of the time
// quantum, each stepping both counters by its share (carrying the fraction
// on), writing the timer ramp of a rapid and its slow-down before the end,
// drawing the path and testing for a stop.  Arcs are chains of short
// chords; drawing mode moves at once.  Everything is single precision.
#include <algorithm>
#include <cmath>

#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

float mm_x() { return counter_mm_x(); }
float mm_y() { return counter_mm_y(); }

// counter + step, kept inside the 32-bit range.
std::int32_t add_counts(std::int32_t counter, std::int64_t step) {
  const std::int64_t v = std::int64_t(counter) + step;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// One axis of a quantum: the step it takes, with the carry.
std::int32_t axis_step(std::int32_t& left, float share, float& carry) {
  std::int32_t step;
  if (left > 0) {
    const float v = share + carry;
    const float whole = std::floor(v);
    carry = v - whole;
    step = whole >= 2147483647.0f ? INT32_MAX : static_cast<std::int32_t>(whole);
    const std::int64_t rest = std::int64_t(left) - step;
    if (rest < 0) {
      step = left;
      left = 0;
    } else {
      left = static_cast<std::int32_t>(rest);
    }
  } else {
    step = static_cast<std::int32_t>(std::trunc(carry));
    carry = 0;
  }
  return step;
}

// The move from the counters to (x, y) mm, straight: instant in drawing
// mode, else timed.
void straight_to(float x, float y) {
  set_move(x - mm_x(), y - mm_y());
  if (ctl.flags.drawing)
    move_instant();
  else
    move_linear(kPlotPath);
}

}  // namespace

void set_move(float dx, float dy) {
  MoveRequest& m = ctl.move;
  m.dir_x = dx < 0 ? 1 : 0;
  m.dir_y = dy < 0 ? 1 : 0;
  m.dx = std::fabs(dx);
  m.dy = std::fabs(dy);
}

void move_linear(std::int16_t plot_mode) {
  const MachineConstants& k = ctl.constants;
  MoveRequest& m = ctl.move;
  const float feed = float(ctl.feed.current);
  const float length = std::sqrt(m.dx * m.dx + m.dy * m.dy);
  std::int32_t nx = 0, ny = 0;
  float sx = 0, sy = 0;
  if (length >= 0.001f && feed > 0) {
    nx = plat::clng(k.counts_per_mm_x * m.dx);
    ny = plat::clng(k.counts_per_mm_y * m.dy);
    ctl.move_time = length / feed * 60000.0f;
    const float q = float(k.quantum_ms);
    const std::int32_t n = q > ctl.move_time ? 1 : std::max<std::int32_t>(1, plat::clng(ctl.move_time / q));
    sx = float(nx) / float(n);
    sy = float(ny) / float(n);
  }
  float cx = 0, cy = 0;
  const bool rapid = feed >= float(k.fmax);
  float ramp = rapid ? 3.0f : 0.0f;
  float slow = 0.0f;
  const float base = float(ctl.ports.timer_base);
  const int sign_x = 1 - 2 * m.dir_x, sign_y = 1 - 2 * m.dir_y;
  // In the window a quantum lasts its length; headless it costs virtual
  // time only.
  const int quantum_ms = k.quantum_ms;
  do {
    const float rx = float(nx) / k.counts_per_mm_x, ry = float(ny) / k.counts_per_mm_y;
    const float remaining = std::sqrt(rx * rx + ry * ry);
    if (ramp > 0 && rapid) {
      ramp -= 0.03f;
      if (ramp < 0) ramp = 0;
      write_timer_count(plat::clng(base * (ramp + 1.0f)));
    } else if (remaining < 30.0f && rapid) {
      slow += 0.05f;
      if (slow > 4.0f) slow = 4.0f;
      write_timer_count(plat::clng(base * (slow + 1.0f + ramp)));
    }
    const std::int32_t step_x = axis_step(nx, sx, cx);
    const std::int32_t step_y = axis_step(ny, sy, cy);
    ctl.counters.x = add_counts(ctl.counters.x, std::int64_t(step_x) * sign_x);
    ctl.counters.y = add_counts(ctl.counters.y, std::int64_t(step_y) * sign_y);
    plat::sleep_ms(quantum_ms);
    plot_tool_path(plot_mode);
    check_stop_key(plot_mode);
    if (ctl.stop_code != 0) return;
  } while (nx > 0 || ny > 0 || cx > 0 || cy > 0);
}

void move_instant() {
  const MachineConstants& k = ctl.constants;
  const MoveRequest& m = ctl.move;
  const double x = double(ctl.counters.x) + (1 - 2 * m.dir_x) * double(m.dx) * k.counts_per_mm_x;
  const double y = double(ctl.counters.y) + (1 - 2 * m.dir_y) * double(m.dy) * k.counts_per_mm_y;
  ctl.counters.x = plat::clng(x);
  ctl.counters.y = plat::clng(y);
  plot_tool_path(kPlotPath);
}

void move_arc(std::int16_t direction) {
  const MoveRequest m = ctl.move;
  float px = mm_x(), py = mm_y();
  const float ci = m.i, cj = m.j;
  const float ex = px + (m.dir_x ? -m.dx : m.dx);
  const float ey = py + (m.dir_y ? -m.dy : m.dy);
  float r = std::sqrt((px - ci) * (px - ci) + (py - cj) * (py - cj));
  if (r < 0.1f) r = 0.1f;
  const float d = std::sqrt((ex - px) * (ex - px) + (ey - py) * (ey - py));
  float s = 0.1f;
  float c = 2.0f * std::sqrt(r * r - (r - s) * (r - s));
  if (c > d / 4.0f) {
    s = 0.01f;
    c = 2.0f * std::sqrt(r * r - (r - s) * (r - s));
  }
  // On a radius so large that r - s rounds to r the difference above is 0:
  // the same chord from the form that does not cancel.
  if (!(c > 0.0f)) c = 2.0f * std::sqrt(2.0f * r * s - s * s);
  float e = d / (2.0f * r);
  if (e > 1.0f) e = 1.0f;
  float length = e >= 1.0f ? 3.14159f * r
                           : 2.0f * r * std::atan(e / std::sqrt(1.0f - e * e));
  const float turn = direction == 2 ? -1.0f : 1.0f;

  // One pass: chords of length c along the circle until `arc` is covered.
  const auto pass = [&](float arc) {
    float travelled = 0;
    for (;;) {
      const float ux = px - ci, uy = py - cj;
      float rho2 = ux * ux + uy * uy;
      if (rho2 < s) rho2 = s;
      const float rho = std::sqrt(rho2);
      const float sag = c * c / (2.0f * rho);
      const float a = rho - sag;
      float disc = rho2 - a * a;
      // On a radius of kilometres a rounds to rho and the difference to 0:
      // the chord would not move the tool, and the pass would creep on by
      // the sagitta alone for millions of quanta.  The same square from the
      // form that does not cancel.
      if (!(disc > 0)) disc = sag * (2.0f * rho - sag);
      if (disc < 0) disc = 0;
      const float h = std::sqrt(disc);
      const float nx = ci + (a * ux - turn * h * uy) / rho;
      const float ny = cj + (a * uy + turn * h * ux) / rho;
      straight_to(nx, ny);
      if (ctl.stop_code != 0) return false;
      const float kx = nx - px, ky = ny - py;
      const float kk = std::sqrt(kx * kx + ky * ky);
      const float l = std::sqrt((kk / 2.0f) * (kk / 2.0f) + s * s);
      const float step = 2.0f * l + (2.0f * l - kk) / 3.0f;
      const float before = travelled;
      travelled += step;
      px = nx;
      py = ny;
      if (travelled + step >= arc - s) return true;
      if (!(travelled > before)) return true;  // no progress left in single precision
    }
  };
  if (!pass(length)) return;
  const float t = length > c ? 2.0f * c : c - s;
  const float left = std::sqrt((ex - px) * (ex - px) + (ey - py) * (ey - py));
  if (left > t) {
    length = 6.28318f * r - 2.0f * length;
    if (!pass(length)) return;
  }
  straight_to(ex, ey);
}

void check_stop_key(std::int16_t plot_mode) {
  ctl.stop_code = 0;
  if (plot_mode == kPlotCursor) {
    if (cnc::jog_key_released()) ctl.stop_code = 2;
    return;
  }
  if (plot_mode != kPlotPath) return;
  if (ctl.flags.run_mode == 2) {
    switch (plat::inp(0x60)) {
      case 0xC8: case 0xD0: case 0xC9: case 0xD1:
        ctl.stop_code = 2;
        return;
      default:
        break;
    }
  }
  const std::string k = plat::inkey();
  if (k.size() == 1 && k[0] == cnc::kEsc) ctl.stop_code = 2;
}

}  // namespace cutcnc
