// The editor's view of the world: the transform between world units
// (millimetres, X right, Y up) and screen pixels, the grid, the redraw of
// the whole drawing buffer, and the rotation of the current point about the
// world origin.
//
// Screen coordinates are computed in single precision and rounded to the
// nearest integer (halves to even) where they are stored; every rounding
// saturates at the 16-bit range, and the drawing primitives clip, so a point
// far off the screen is simply not drawn.
#include <cmath>
#include <cstdint>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

// The view's sizes as divisors (never 0, whatever the state holds).
float view_w() { return ed.view.width == 0 ? 1.0f : static_cast<float>(ed.view.width); }
float view_h() { return ed.view.height == 0 ? 1.0f : static_cast<float>(ed.view.height); }

}  // namespace

float view_screen_xf(float x) {
  return static_cast<float>(ed.view.origin_x) + x / view_w() * 640.0f;
}
float view_screen_yf(float y) {
  if (ed.view.lathe != 0) return static_cast<float>(ed.view.origin_y) + y / view_h() * 480.0f;
  return static_cast<float>(ed.view.origin_y) - y / view_h() * 480.0f;
}
i16 view_screen_x(float x) { return plat::cint(view_screen_xf(x)); }
i16 view_screen_y(float y) { return plat::cint(view_screen_yf(y)); }
i16 view_screen_r(float r) { return plat::cint(r / view_w() * 640.0f); }
float view_world_x(float sx) {
  return (sx - static_cast<float>(ed.view.origin_x)) * view_w() / 640.0f;
}
float view_world_y(float sy) {
  if (ed.view.lathe != 0) return (sy - static_cast<float>(ed.view.origin_y)) * view_h() / 480.0f;
  return (static_cast<float>(ed.view.origin_y) - sy) * view_h() / 480.0f;
}

void draw_sloped_line(float x, float y, float slope, int colour) {
  const float w = view_w();
  const float ox = static_cast<float>(ed.view.origin_x);
  const std::int32_t first = plat::cint(w * (48.0f - ox) / 640.0f);
  const std::int32_t last = plat::cint(w * (640.0f - ox) / 640.0f);
  for (std::int32_t wx = first; wx < last; ++wx) {
    const float fx = static_cast<float>(wx);
    const float rise = ed.view.lathe != 0 ? static_cast<float>(plat::qint((fx - x) * slope))
                                          : static_cast<float>(plat::cint((fx - x) * slope));
    const float wy = static_cast<float>(plat::cint(rise + y));
    const i16 sy = view_screen_y(wy);
    if (sy >= 20 && sy <= 446) plat::pset(view_screen_x(fx), sy, colour);
  }
}

void draw_grid() {
  const ViewTransform& v = ed.view;
  const float w = view_w(), h = view_h();
  const float ox = static_cast<float>(v.origin_x);
  const float oy = static_cast<float>(v.origin_y);
  const float step = v.grid_step;
  // A step of 0 (or one so fine that the dots would cover the area) gives
  // no grid rather than an endless or useless loop.
  if (std::isfinite(step) && step > 0.0f && w / step <= 1000.0f) {
    const float x_left = w * (50.0f - ox) / 640.0f;
    const float x_right = w * (640.0f - ox) / 640.0f;
    const float y_low = h * (oy - 440.0f) / 480.0f;
    const float y_high = h * (oy - 20.0f) / 480.0f;
    // The dots at whole multiples of the step from the origin outwards, as
    // far as the bounds of the area reach (the four quadrants together;
    // points on the axes belong to two of them).  Only multiples inside the
    // bounds are visited, so an origin far off the screen costs nothing.
    const double s = step;
    const auto first = static_cast<long long>(std::ceil(x_left / s));
    const auto last = static_cast<long long>(std::floor(x_right / s));
    const auto bottom = static_cast<long long>(std::ceil(y_low / s));
    const auto top = static_cast<long long>(std::floor(y_high / s));
    for (long long j = bottom; j <= top; ++j) {
      const float y = static_cast<float>(j) * step;
      const i16 py = plat::cint(oy - y * 480.0f / h);
      for (long long i = first; i <= last; ++i) {
        const float x = static_cast<float>(i) * step;
        plat::pset(plat::cint(ox + x * 640.0f / w), py, 15);
      }
    }
  }
  draw_area_frame();
}

void draw_area_frame() {
  plat::box(48, 20, 639, 447, 2);
  plat::line(48, 447, 639, 447, 7);
  plat::line(639, 20, 639, 447, 7);
  plat::line(48, 20, 48, 447, 2);
}

void draw_axes(int colour) {
  const int ox = ed.view.origin_x, oy = ed.view.origin_y;
  plat::line(48, oy, 639, oy, colour);
  plat::line(ox, 20, ox, 446, colour);
  plat::circle(ox, oy, 4, colour);
}

void redraw_editor_screen(std::int16_t mode) {
  mouse_call(2);
  draw_main_frame();
  draw_parameter_panel();
  redraw_drawing(mode);
  redraw_contour();
  mouse_call(1);
}

void draw_drawing_records(std::int16_t last_kind) {
  const DrawingBuffer& b = ed.drawing;
  CurrentElement& el = ed.el;
  const int colour = ed.colors.drawing;
  float arc_start = 0, arc_end = 0;  // angles of the last kind 6 record
  for (int first = 11; first + 4 <= b.used; first += 5) {
    el.kind = plat::cint(b.v[first]);
    el.sub = b.v[first + 1];
    el.x = b.v[first + 2];
    el.y = b.v[first + 3];
    el.r = b.v[first + 4];
    el.sx = view_screen_x(el.x);
    el.sy = view_screen_y(el.y);
    el.sr = view_screen_r(el.r);
    const i16 sub = plat::cint(el.sub);
    if (el.kind > last_kind) continue;
    switch (el.kind) {
      case 0:
        plat::circle(el.sx, el.sy, 2, 11);
        break;
      case 1:
        if (sub == 0)
          plat::line(48, el.sy, 630, el.sy, colour);
        else if (sub == 1)
          plat::line(el.sx, 20, el.sx, 446, colour);
        else if (sub == 2 || sub == 3)
          draw_sloped_line(el.x, el.y, el.r, colour);
        break;
      case 2:
        plat::circle(el.sx, el.sy, el.sr, colour);
        break;
      case 5:
        plat::line(view_screen_x(el.sub), view_screen_y(el.x), view_screen_x(el.y),
                   view_screen_y(el.r), colour);
        break;
      case 6:
        arc_start = el.x;
        arc_end = el.y;
        break;
      case 7:
        plat::arc(el.sx, el.sy, el.sr, colour, arc_start, arc_end);
        break;
      default:
        break;
    }
  }
}

void origin_from_drawing() {
  const DrawingBuffer& b = ed.drawing;
  if (b.used >= 5) ed.view.origin_x = plat::cint(b.v[5]);
  if (b.used >= 10) ed.view.origin_y = plat::cint(b.v[10]);
}

void redraw_drawing(std::int16_t mode) {
  const bool lathe = ed.view.lathe != 0;
  plat::fill_box(48, 20, 639, 447, ed.colors.background);
  // The lathe's full redraw draws the grid after the drawing.
  if (!lathe) draw_grid();

  origin_from_drawing();
  draw_axes(13);
  // The turning drawing has points, lines and circles only.
  draw_drawing_records(lathe ? 2 : 7);

  // The lathe sprite is shown again at its world point whatever the mode.
  std::int16_t marker = lathe || mode == 2 ? 28 : 27;
  draw_element(marker);
}

void rotate_point(float angle) {
  constexpr float kPi = 3.14159f, kHalfPi = 1.570795f;
  const auto rotate = [&](float& x, float& y) {
    const float a0 = x == 0.0f ? kHalfPi : std::fabs(std::atan(y / x));
    float polar;
    if (x >= 0.0f)
      polar = y >= 0.0f ? a0 : -a0;
    else
      polar = y >= 0.0f ? kPi - a0 : kPi + a0;
    const float a = angle * kPi / 180.0f + polar;
    const float rho = std::sqrt(x * x + y * y);
    x = rho * std::cos(a);
    y = rho * std::sin(a);
  };
  rotate(ed.el.x, ed.el.y);
  if (ed.el.kind == 2 || ed.el.kind == 3) rotate(ed.el.i, ed.el.j);
}

}  // namespace cad
