// Element drawing and the tool marker, behind the milling and the cutting
// editor's draw_element members (which differ in the DrawStyle).
//
//   23  rebuild the marker (radius from the cutter diameter, at least 1)
//   24  move the marker to the current element's X, Y
//   25  hole mark: (milling: the marker blinks first) a disc of the marker's
//       radius is left under it
//   26  current element := world position of the marker
//   27  re-capture the marker where it is (after the screen was repainted)
//   28  place the marker at the previous point
//   2   feed move to the current element, the marker leaving a trace (one
//       pixel wide, or milling with an offset width a ring of its radius)
//   16  rapid move, the marker moving without trace
//   other  the current element drawn in that colour (14: a contour start
//          point as a ring of radius 4)
//
// Every mode hides the pointer first and ends with the previous point set to
// the current element's X, Y and the pointer shown again.
//
// The marker is an image put on the screen with exclusive-or; putting it a
// second time at the same place takes it off.  Nothing here can fail: a
// marker square that does not lie wholly on the screen is neither captured
// nor put (the platform refuses it), a step point off the screen or beyond
// the 16-bit range is clipped, and moves whose ends are not finite numbers
// draw nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

constexpr float kPi = 3.14159f, kTwoPi = 6.28318f;

ToolSprite& sprite() { return ed.sprite; }

// Top-left corner of the marker square.
int marker_left() { return plat::cint(sprite().x) - sprite().r; }
int marker_top() { return plat::cint(sprite().y) - sprite().r; }

// Exclusive-or put of the marker image at its square: shows it where it is
// hidden, takes it off where it is shown.
void toggle_marker() {
  if (sprite().image.w > 0)
    plat::put_image_xor(marker_left(), marker_top(), sprite().image);
}

// A filled disc: the circle and the rows inside it.  Only the rows and the
// part of each row that can lie on the screen are drawn, so that a marker
// far larger than the screen (a wide cutter in a narrow view) costs no more
// than the screen; the graphics cursor is left where the last row ends.
void fill_disc(int x, int y, int r, int c) {
  if (r < 0) return;
  plat::circle(x, y, r, c);
  const int first = std::max(-r, -1 - y), last = std::min(r, plat::kScreenH - y);
  for (int dy = first; dy <= last; ++dy) {
    const int half = static_cast<int>(
        std::floor(std::sqrt(static_cast<double>(r) * r - static_cast<double>(dy) * dy)));
    const int left = std::max(x - half, -1), right = std::min(x + half, plat::kScreenW);
    if (left <= right) plat::line(left, y + dy, right, y + dy, c);
  }
  plat::set_graphics_cursor(x, y + r);
}

// Draws the marker disc at the marker position and captures its square as
// the marker image (the marker is then shown).  A square that would cross
// the screen edge is not drawn and leaves no image.
void capture_marker() {
  ToolSprite& s = sprite();
  const int left = marker_left(), top = marker_top();
  const int right = left + 2 * s.r, bottom = top + 2 * s.r;
  if (left < 0 || top < 0 || right >= plat::kScreenW || bottom >= plat::kScreenH) {
    s.image = plat::Image{};
    s.shown = false;
    return;
  }
  fill_disc(plat::cint(s.x), plat::cint(s.y), s.r, 15);
  if (!plat::get_image(left, top, right, bottom, s.image)) s.image = plat::Image{};
  s.shown = s.image.w > 0;
}

// Marker radius in pixels for the cutter diameter.
i16 marker_radius() {
  const float w = ed.view.width == 0 ? 1.0f : static_cast<float>(ed.view.width);
  return plat::cint(0.9f / (2.0f * w) * ed.num.cutter_diameter * 640.0f);
}

void set_marker_world(float x, float y) {
  sprite().x = view_screen_xf(x);
  sprite().y = view_screen_yf(y);
}

float marker_world_x() { return view_world_x(sprite().x); }
float marker_world_y() { return view_world_y(sprite().y); }

DrawStyle style;

// Where the trace was last left within the move being drawn (nothing else
// draws between the steps of one move, so the marker's pixel and the busy
// delay of one step are worked out once a move and then carried along).
struct TraceMemo {
  bool valid = false;
  int x = 0, y = 0;
  int marker_x = 0, marker_y = 0;  // the pixel of the marker position
  std::int32_t delay_passes = 1;   // busy_delay's passes for one step
};
TraceMemo trace_memo;

void begin_move() {
  trace_memo.valid = false;
  trace_memo.marker_x = plat::cint(sprite().x);
  trace_memo.marker_y = plat::cint(sprite().y);
  trace_memo.delay_passes = busy_delay_passes(sprite().animation_delay_ms);
}

// One point of a move or element in colour c.  A step whose marker stays on
// its pixel, over a trace already left there, changes no pixel: only the
// marker's position moves on.
void step_point(float x, float y, int c) {
  if (c == 2 || c == 16) {
    // busy_delay(animation_delay_ms)
    if (trace_memo.delay_passes > 0) plat::empty_loop(0, trace_memo.delay_passes - 1);
    const int px = trace_memo.marker_x, py = trace_memo.marker_y;
    const float nx = view_screen_xf(x), ny = view_screen_yf(y);
    const int npx = plat::cint(nx), npy = plat::cint(ny);
    const bool traced = c == 16 || (trace_memo.valid && trace_memo.x == px && trace_memo.y == py);
    if (traced && npx == px && npy == py) {
      sprite().x = nx;
      sprite().y = ny;
      return;
    }
    toggle_marker();
    if (!traced) {
      if (style.ring_trace && ed.offset.width != 0.0f)
        plat::circle(px, py, sprite().r, 2);
      else
        plat::pset(px, py, 2);
      trace_memo.valid = true;
      trace_memo.x = px;
      trace_memo.y = py;
    }
    sprite().x = nx;
    sprite().y = ny;
    trace_memo.marker_x = npx;
    trace_memo.marker_y = npy;
    toggle_marker();
  } else {
    plat::pset(view_screen_x(x), view_screen_y(y), c);
  }
}

// Steps of a straight move along one axis: 0.1 world units, or coarser for
// a move so long (over 10 m) that it would take more than kMaxSteps steps.
constexpr float kMaxSteps = 100000.0f;

float axis_step(float from, float to) {
  float step = 0.1f;
  const float span = std::fabs(to - from);
  if (span / step > kMaxSteps) step = span / kMaxSteps;
  return from >= to ? -step : step;
}

// Straight move from (x0, y0) to (x1, y1) in steps along the longer axis,
// then one step exactly at the end.
void straight_move(float x0, float y0, float x1, float y1, int c) {
  begin_move();
  const float dx = x0 - x1, dy = y0 - y1;
  if (std::fabs(dx) >= std::fabs(dy) && dx != 0.0f) {
    const float step = axis_step(x0, x1);
    for (float x = x0; std::isfinite(step) && (step > 0 ? x <= x1 : x >= x1);) {
      step_point(x, (x - x0) * dy / dx + y0, c);
      const float next = x + step;
      if (next == x) break;  // a step too small to move on
      x = next;
    }
    step_point(x1, (x1 - x0) * dy / dx + y0, c);
  } else if (dy != 0.0f) {
    const float step = axis_step(y0, y1);
    for (float y = y0; std::isfinite(step) && (step > 0 ? y <= y1 : y >= y1);) {
      step_point((y - y0) * dx / dy + x0, y, c);
      const float next = y + step;
      if (next == y) break;
      y = next;
    }
    step_point((y1 - y0) * dx / dy + x0, y1, c);
  }
}

// Angle of (ux, uy) in 0 <= a < 2*pi.
float point_angle(float ux, float uy) {
  if (uy == 0.0f) return ux >= 0.0f ? 0.0f : kPi;
  if (ux == 0.0f) return uy > 0.0f ? kPi / 2.0f : 3.0f * kPi / 2.0f;
  const float a = std::atan(std::fabs(uy) / std::fabs(ux));
  if (ux > 0.0f) return uy > 0.0f ? a : kTwoPi - a;
  return uy > 0.0f ? kPi - a : kPi + a;
}

// Arc from (x0, y0) to (x1, y1), kind 2 clockwise or 3 counter-clockwise, in
// steps of 0.01 rad, then one step exactly at the end angle.
void arc_move(float x0, float y0, float x1, float y1, float radius, i16 kind,
              int c) {
  begin_move();
  float cx = x0, cy = y0, ex = x1, ey = y1;
  i16 dir = kind;
  arc_center(cx, cy, ex, ey, radius, dir);
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return;
  const float a0 = point_angle(x0 - cx, y0 - cy);
  const float a1 = point_angle(x1 - cx, y1 - cy);
  const auto at = [&](float a) {
    step_point(cx + std::cos(a) * radius, cy + std::sin(a) * radius, c);
  };
  if (kind == 2) {
    const float end = a0 >= a1 ? a1 : a1 - kTwoPi;
    for (float a = a0; a >= end; a -= 0.01f) at(a);
    at(end);
  } else {
    const float start = a0 < a1 ? a0 : a0 - kTwoPi;
    for (float a = start; a <= a1; a += 0.01f) at(a);
    at(a1);
  }
}

bool finite(float v) { return std::isfinite(v); }

// The current element, or the move to it, in colour c.
void draw_in_colour(int c) {
  CurrentElement& el = ed.el;
  float x0 = sprite().prev_x, y0 = sprite().prev_y;
  switch (el.kind) {
    case 0:
      if (c == 2 || c == 16) {
        x0 = marker_world_x();
        y0 = marker_world_y();
        sprite().prev_x = x0;
        sprite().prev_y = y0;
        if (finite(x0) && finite(y0) && finite(el.x) && finite(el.y))
          straight_move(x0, y0, el.x, el.y, c);
      } else if (c == 14) {
        plat::circle(view_screen_x(el.x), view_screen_y(el.y), 4, 14);
        plat::pset(view_screen_x(el.x), view_screen_y(el.y), 14);
      } else {
        plat::circle(view_screen_x(el.x), view_screen_y(el.y), 1, c);
      }
      break;
    case 1:
      if (finite(x0) && finite(y0) && finite(el.x) && finite(el.y))
        straight_move(x0, y0, el.x, el.y, c);
      break;
    case 2:
    case 3: {
      float radius = el.r;
      if (c == 2) {
        const float half = ed.offset.width / 2.0f;
        const bool outer = (el.kind == 2) == (ed.offset.side == 41);
        radius = outer ? radius + half : radius - half;
      }
      if (finite(x0) && finite(y0) && finite(el.x) && finite(el.y) && finite(radius))
        arc_move(x0, y0, el.x, el.y, radius, el.kind, c);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void draw_element_as(std::int16_t& mode, const DrawStyle& how) {
  style = how;
  ToolSprite& s = sprite();
  CurrentElement& el = ed.el;
  mouse_call(2);
  switch (mode) {
    case 23:
      toggle_marker();
      s.r = marker_radius();
      if (s.r < 1) s.r = 1;
      capture_marker();
      break;
    case 24:
      toggle_marker();
      set_marker_world(el.x, el.y);
      toggle_marker();
      break;
    case 25:
      for (int i = 0; style.blinking_hole && i < 100; ++i) {
        toggle_marker();
        busy_delay(1.0f);
        show_coordinates(1);
        toggle_marker();
      }
      toggle_marker();
      fill_disc(plat::cint(s.x), plat::cint(s.y), s.r, 2);
      toggle_marker();
      break;
    case 26:
      el.x = marker_world_x();
      el.y = marker_world_y();
      break;
    case 27:
      capture_marker();
      el.x = marker_world_x();
      el.y = marker_world_y();
      break;
    case 28:
      s.r = marker_radius();
      if (s.r < 0) s.r = 0;
      set_marker_world(s.prev_x, s.prev_y);
      capture_marker();
      el.x = s.prev_x;
      el.y = s.prev_y;
      break;
    default:
      draw_in_colour(mode);
      break;
  }
  s.prev_x = el.x;
  s.prev_y = el.y;
  mouse_call(1);
}

}  // namespace cad
